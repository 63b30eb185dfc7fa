#pragma once

// Vornic's main window.
//
// Architecture: vornic_core holds the pure logic (display and time texts, the
// minutes field model, the INI rules, version data) with no widgets;
// vornic_ui holds the windows, our own small widgets (widgets/) and the real
// platform services (platform/), each side effect behind an interface that
// tests replace with a recording fake; the executable is app/main.cpp alone.
// TForm1 is declared here once. Its layout, FormCreate and FormClose live in
// app/Unit1.cpp; each subsystem defines the handlers it owns in its own
// folder: the tick and the timer commands in timer/, the settings routines in
// settings/, help and the outside links in about/. Handlers are bound to the
// controls' signals in the layout and take the control that raised the event
// as Sender, in the toolkit's manner. The timer values are unit-level values,
// not members, so the routines of every subsystem reach the one window
// through Form1.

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
class TOpenDialog;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
struct RegionalTimeSettings;

class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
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
    TOpenDialog* OpenDialog1;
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

private:
    void CreateComponents();
    void BindEvents();
    // Runs a handler; an error that escapes it goes to the error box.
    template <class F> void Guarded(F&& handler);
};

extern TForm1* Form1;

// The timer's unit-level values.
extern qint32 CountSeconds;
extern bool Running;
extern qint32 AlarmTicks;

// The regional time settings in force, read at start and on each announced change.
extern RegionalTimeSettings TimeSettings;
void ReadTimeSettings();

// The long time text and the clock text of the current time of day.
QString CurrentLongTimeText();
QString CurrentClockText();

// Writes CountSeconds into the display and the application title.
void UpdateDisplay();
