#pragma once

// Vornic's main window.
//
// Architecture. Folders are layers, and the two libraries match them.
// vornic_core (QtCore only) holds the program's logic without a window:
// timer/ (TimerModel: the count, the running flag and the alarm's steps; the
// display and time-of-day texts; the minutes field's model), settings/ (the
// INI file and the Settings value of its nine keys) and version/ (the
// version-data readers). vornic_ui holds widgets/ (our toolkit widgets,
// which know nothing of the program), platform/ (every side effect behind a
// small interface with a real service and a test fake) and app/: this window,
// the help window, the application object and main.cpp. TForm1 is declared
// here once; its layout is the Designer form Unit1.ui, and Unit1.cpp adds
// what a form file cannot hold (pixel fonts, the timer) and the creation
// sequence; its handlers live in the Unit1*.cpp files beside it (tick,
// commands, settings, help, links). A handler reads its controls, asks the
// model and applies what comes back; handlers are bound to the controls'
// signals through one guarded helper and take the control that raised the
// event as Sender, in the toolkit's manner. AlarmNotice carries the alarm
// beyond the window (desktop notification, taskbar progress, announcement).

#include "app/TOpenDialog.h"
#include "platform/Services.h"
#include "timer/RegionalTimeSettings.h"
#include "timer/TimerModel.h"
#include "widgets/TForm.h"

#include <QtGlobal>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TBevel;
class TFileNameEdit;
class TLabel;
class TMaskEdit;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;

class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(const Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    QTimer* Timer1;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TLabel* Label1;
    QPushButton* Start;
    QPushButton* Stop;
    QPushButton* CloseBut;
    TBevel* Bevel1;
    TPanel* Panel1;
    QCheckBox* AlarmOn;
    QCheckBox* StartRunning;
    QCheckBox* StartMinimized;
    TTabSheet* TabSheet3;
    TPanel* Panel3;
    QLabel* Image2;
    TLabel* ProgramTitle;
    TLabel* CopyrightLabel;
    TRadioGroup* RadioGroup1;
    TPanel* Panel2;
    TLabel* Label2;
    TMaskEdit* SetTime;
    QPushButton* StartNew;
    TTabSheet* TabSheet4;
    TPanel* Panel4;
    TFileNameEdit* SetWav;
    TOpenDialog OpenDialog1;
    QPushButton* Button1;
    TLabel* Label3;
    QPushButton* Test;
    QCheckBox* UseWavFile;
    TLabel* email;
    TSpeedButton* HomePage;
    TSpeedButton* SendMail;
    TLabel* Version;
    TLabel* RegMessageLab;
    TLabel* Label4;
    TSpeedButton* RegisterBut;
    TSpeedButton* HelpBut;

    void Timer1Timer(QObject* Sender);
    void FormCreate(QObject* Sender);
    void StartClick(QObject* Sender);
    void StopClick(QObject* Sender);
    void CloseButClick(QObject* Sender);
    void TabSheet2Show(QObject* Sender);
    void StartNewClick(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void Button1Click(QObject* Sender);
    void TestClick(QObject* Sender);
    void HomePageClick(QObject* Sender);
    void SendMailClick(QObject* Sender);
    void SetTimeKeyUp(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift);
    void PayPalClick(QObject* Sender);
    void GoRed(QObject* Sender);
    void GoBlack(QObject* Sender);
    bool HH(quint16 Command, qint32 Data, bool& CallHelp);
    void ShowHelp(QObject* Sender);

    // Between the controls and the settings file: LoadSettings once in the
    // creation sequence, SaveSettings at each close (it throws
    // EIniFileException when the file cannot be written).
    void LoadSettings();
    void SaveSettings();

    // The count, whether it runs and the alarm's progress.
    TimerModel Timer;

    // The regional time settings in force, read at creation and on each
    // announced change.
    RegionalTimeSettings TimeSettings;
    void ReadTimeSettings();
    // The long time text and the clock text of the current time of day.
    QString CurrentLongTimeText() const;
    QString CurrentClockText() const;

    // Writes the count into the display and the application title.
    void UpdateDisplay();

private:
    // The program's side effects.
    const Services m_services;

    void CreateComponents();
    void BindEvents();
    // Binds a control's event to a handler, guarded, with the control as Sender.
    template <class Control, class Signal>
    void Bind(Control* sender, Signal signal, void (TForm1::*handler)(QObject*));
    void Bind(TMaskEdit* sender, void (TMaskEdit::*signal)(int, Qt::KeyboardModifiers),
              void (TForm1::*handler)(QObject*, quint16&, Qt::KeyboardModifiers));
};

extern TForm1* Form1;
