// SPDX-License-Identifier: MIT
#pragma once

// Vornic's main window. Its layout is the Designer form Unit1.ui; Unit1.cpp
// adds what a form file cannot hold (pixel fonts, the timer) and the creation
// sequence, and the handlers live in the Unit1*.cpp files beside it (tick,
// commands, settings, help, links). Each handler takes the control that raised
// its event as Sender, in the toolkit's manner, and runs guarded: an error that
// escapes it goes to the error box.

#include "app/AboutLinks.h"
#include "app/HelpWindow.h"
#include "app/TOpenDialog.h"
#include "platform/Services.h"
#include "timer/RegionalTimeSettings.h"
#include "timer/TimerModel.h"
#include "widgets/TForm.h"

#include <QtGlobal>

#include <memory>

class AlarmNotice;
class ApplicationShell;
class IHelpViewer;
class QTimer;
class TMaskEdit;

namespace Ui {
class TForm1;
}

class TForm1 : public TForm, public AboutLinks
{
    Q_OBJECT
public:
    // The application shell, the alarm's notice, the count and the help
    // window outlive the window.
    TForm1(const Services& services, ApplicationShell& application, AlarmNotice& alarmNotice,
           TimerModel& timer, HelpWindow& helpWindow, QWidget* parent = nullptr);
    ~TForm1() override;

    // The count, whether it runs and the alarm's progress.
    const TimerModel& timer() const { return Timer; }

private:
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

    // The help window's menu leads to the About page's links.
    void OpenHomePage(QObject* Sender) override { HomePageClick(Sender); }
    void WriteMail(QObject* Sender) override { SendMailClick(Sender); }
    void OpenPaymentPage(QObject* Sender) override { PayPalClick(Sender); }

    // Between the controls and the settings file: LoadSettings once in the
    // creation sequence, SaveSettings at each close (it throws
    // EIniFileException when the file cannot be written).
    void LoadSettings();
    void SaveSettings();

    // The regional time settings in force, read at creation and on each
    // announced change.
    RegionalTimeSettings TimeSettings;
    void ReadTimeSettings();
    // The long time text and the clock text of the current time of day.
    QString CurrentLongTimeText() const;
    QString CurrentClockText() const;

    // Writes the count into the display and the application title.
    void UpdateDisplay();

    // The program's side effects.
    const Services m_services;
    ApplicationShell& m_application;
    AlarmNotice& m_alarmNotice;
    TimerModel& Timer;
    HelpWindow& m_helpWindow;
    // The controls of Unit1.ui.
    std::unique_ptr<Ui::TForm1> ui;
    QTimer* Timer1 = nullptr;
    TOpenDialog OpenDialog1;

    void CreateComponents();
    void SetControlFonts();
    void FitToTextScale(qreal scale);
    void BindEvents();
    // Binds a control's event to a handler, guarded, with the control as Sender.
    template <class Control, class Signal>
    void Bind(Control* sender, Signal signal, void (TForm1::*handler)(QObject*));
    void Bind(TMaskEdit* sender, void (TMaskEdit::*signal)(int, Qt::KeyboardModifiers),
              void (TForm1::*handler)(QObject*, quint16&, Qt::KeyboardModifiers));
};

// The toolkit's key code of Enter, from either Enter key.
inline constexpr quint16 EnterKeyCode = 13;

// The help request for the help file's contents.
inline constexpr quint16 HelpContentsCommand = 0;
inline constexpr qint32 HelpContentsData = 0;

// The help request that the window's HH handler answers, in the arguments of
// the toolkit's help event: only the request for the contents opens
// the help file in the viewer, and the toolkit's own help never runs after it.
bool AnswerHelpRequest(IHelpViewer& viewer, const QString& helpFile, quint16 Command, qint32 Data,
                       bool& CallHelp);

extern TForm1* Form1;
