// The tick, the display and the time-of-day texts of the main window.

#include "app/AlarmNotice.h"
#include "app/TApplication.h"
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

#include <QCheckBox>
#include <QScopeGuard>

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
    Label1->setCaption(DisplayText(Timer.CountSeconds()));
    Application->setTitle(Label1->Caption());
}

void TForm1::Timer1Timer(QObject* Sender)
{
    Q_UNUSED(Sender);
    const CountMode mode = CountModeOfIndex(RadioGroup1->ItemIndex());
    const auto afterTick =
        qScopeGuard([this, mode] { Application->alarmNotice().ticked(mode, Timer); });
    setCaption(CurrentLongTimeText());

    const TickOutcome tick = Timer.Tick(mode, AlarmOn->isChecked(), UseWavFile->isChecked());
    switch (tick.display) {
    case TickOutcome::Display::Unchanged:
        return;
    case TickOutcome::Display::Clock:
        Label1->setCaption(CurrentClockText());
        Application->setTitle(Caption());
        return;
    case TickOutcome::Display::Count:
        UpdateDisplay();
        break;
    }
    if (!tick.alarmStep)
        return;

    if (tick.bringToFront) {
        // Decided on the window as the user left it, before the restore.
        Application->alarmNotice().alarmBegins(this, AlarmOn->isChecked(), mode, Timer);
        Application->Restore();
        TabSheet1->Show();
    }
    Label1->setFontColor(tick.inverted ? Qt::white : Qt::black);
    Label1->setColor(tick.inverted ? Qt::black : Qt::white);
    switch (tick.sound) {
    case TickOutcome::Sound::None:
        break;
    case TickOutcome::Sound::Beep:
        m_services.sound.MessageBeep();
        break;
    case TickOutcome::Sound::PlayWavOrBeep:
    case TickOutcome::Sound::BeepWithoutWav: {
        const QByteArray name = SetWav->nativeText();
        if (!FileExists(name))
            m_services.sound.MessageBeep();
        else if (tick.sound == TickOutcome::Sound::PlayWavOrBeep)
            m_services.sound.PlaySoundAsync(name);
        break;
    }
    }
}
