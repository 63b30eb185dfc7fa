// SPDX-License-Identifier: MIT
// The tick, the display and the time-of-day texts of the main window.

#include "app/AlarmNotice.h"
#include "app/ApplicationShell.h"
#include "app/Unit1.h"
#include "platform/FileExists.h"
#include "platform/IClock.h"
#include "platform/ISound.h"
#include "timer/DisplayText.h"
#include "timer/TimeTexts.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include "ui_Unit1.h"

#include <QCheckBox>
#include <QScopeGuard>

// Carries out the timer's tick and keeps the display, the window caption and the application title
// in step with it. The regional settings are held in TimeSettings and shape both time-of-day texts
// until they are read again. On a tick the radio group gives the mode, Timer works out what
// changed, and the handler applies that outcome in order: text, window, colours, sound.
void TForm1::ReadTimeSettings()
{
    TimeSettings = m_services.clock.regionalSettings();
}

QString TForm1::CurrentLongTimeText() const
{
    return LongTimeText(m_services.clock.currentTime(), TimeSettings);
}

QString TForm1::CurrentClockText() const
{
    return ClockText(m_services.clock.currentTime(), TimeSettings);
}

void TForm1::UpdateDisplay()
{
    ui->Label1->setCaption(DisplayText(Timer.CountSeconds()));
    m_application.setTitle(ui->Label1->Caption());
}

void TForm1::Timer1Timer(QObject* Sender)
{
    Q_UNUSED(Sender);
    const CountMode mode = CountModeOfIndex(ui->RadioGroup1->ItemIndex());
    const auto afterTick = qScopeGuard([this, mode] { m_alarmNotice.ticked(mode, Timer); });
    setCaption(CurrentLongTimeText());

    const TickOutcome tick =
        Timer.Tick(mode, ui->AlarmOn->isChecked(), ui->UseWavFile->isChecked());
    // The alarm's steps share one open sound device: held before a step's
    // sound while more steps follow, let go after the last step's sound or
    // at the first tick without a step (stopped, re-armed, Clock Mode).
    const bool moreSteps = tick.alarmStep && Timer.AlarmTicks() < TimerModel::AlarmSteps;
    if (moreSteps)
        m_services.sound.HoldDevice(true);
    const auto letGo = qScopeGuard([this, moreSteps] {
        if (!moreSteps)
            m_services.sound.HoldDevice(false);
    });
    switch (tick.display) {
    case TickOutcome::Display::Unchanged:
        return;
    case TickOutcome::Display::Clock:
        ui->Label1->setCaption(CurrentClockText());
        m_application.setTitle(Caption());
        return;
    case TickOutcome::Display::Count:
        UpdateDisplay();
        break;
    }
    if (!tick.alarmStep)
        return;

    if (tick.bringToFront) {
        // Decided on the window as the user left it, before the restore.
        m_alarmNotice.alarmBegins(this, ui->AlarmOn->isChecked(), mode, Timer);
        m_application.Restore();
        ui->TabSheet1->Show();
    }
    ui->Label1->setFontColor(tick.inverted ? Qt::white : Qt::black);
    ui->Label1->setColor(tick.inverted ? Qt::black : Qt::white);
    switch (tick.sound) {
    case TickOutcome::Sound::None:
        break;
    case TickOutcome::Sound::Beep:
        m_services.sound.MessageBeep();
        break;
    case TickOutcome::Sound::PlayWavOrBeep:
    case TickOutcome::Sound::BeepWithoutWav: {
        const QByteArray name = ui->SetWav->nativeText();
        if (!FileExists(name))
            m_services.sound.MessageBeep();
        else if (tick.sound == TickOutcome::Sound::PlayWavOrBeep)
            m_services.sound.PlaySoundAsync(name);
        break;
    }
    }
}
