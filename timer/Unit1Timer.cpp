// The tick, the display and the time-of-day texts of the main window.

#include "app/TApplication.h"
#include "app/Unit1.h"
#include "platform/FileExists.h"
#include "platform/IClock.h"
#include "platform/ISound.h"
#include "platform/ITimeLocale.h"
#include "platform/Platform.h"
#include "timer/DisplayText.h"
#include "timer/TimeTexts.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QCheckBox>
#include <QLineEdit>

// Runs the main window's timer tick and builds the time texts it shows. A tick puts the long time
// text in the form caption, then either shows the clock or moves CountSeconds by one, refreshes
// the label and plays the alarm. The counter, the running flag and the alarm tick count are
// globals that persist between ticks. Regional settings are read on first use and kept until
// ReadTimeSettings runs again.
qint32 CountSeconds = 1800;
bool Running = true;
qint32 AlarmTicks = 0;

RegionalTimeSettings TimeSettings;
namespace {
bool g_timeSettingsRead = false;

const RegionalTimeSettings& timeSettings()
{
    if (!g_timeSettingsRead)
        ReadTimeSettings();
    return TimeSettings;
}

} // namespace

void ReadTimeSettings()
{
    TimeSettings = Platform::timeLocale().read();
    g_timeSettingsRead = true;
}

QString CurrentLongTimeText()
{
    return LongTimeText(Platform::clock().currentTime(), timeSettings());
}

QString CurrentClockText()
{
    return ClockText(Platform::clock().currentTime(), timeSettings());
}

void UpdateDisplay()
{
    Form1->Label1->setCaption(DisplayText(CountSeconds));
    if (Application)
        Application->setTitle(Form1->Label1->Caption());
}

void TForm1::Timer1Timer(QObject* Sender)
{
    Q_UNUSED(Sender);
    Form1->setCaption(CurrentLongTimeText());

    const int mode = RadioGroup1->ItemIndex();
    if (mode == 2) {
        Label1->setCaption(CurrentClockText());
        if (Application)
            Application->setTitle(Form1->Caption());
        // Leaving here keeps the counter and the alarm still while the clock is shown.
        return;
    }
    if (!Running)
        return;

    if (mode == 0) {
        if (CountSeconds >= 1)
            --CountSeconds;
    } else if (CountSeconds < 9999) {
        ++CountSeconds;
    }
    UpdateDisplay();

    // AlarmTicks 0 to 5 pass, so the alarm lasts six ticks; the tick that counts 1 down to 0 is
    // already the first.
    if (!(AlarmOn->isChecked() && CountSeconds <= 0 && AlarmTicks < 6))
        return;
    if (AlarmTicks == 0) {
        if (Application)
            Application->Restore();
        TabSheet1->Show();
    }
    if (AlarmTicks % 2 == 1) {
        Label1->setFontColor(Qt::black);
        Label1->setColor(Qt::white);
    } else {
        Label1->setFontColor(Qt::white);
        Label1->setColor(Qt::black);
    }
    // The file starts on tick 0 only, so later ticks don't restart it; a missing file beeps on
    // each tick instead.
    if (UseWavFile->isChecked()) {
        const QByteArray name = SetWav->nativeText();
        if (!FileExists(name))
            Platform::sound().MessageBeep();
        else if (AlarmTicks == 0)
            Platform::sound().PlaySoundAsync(name);
    } else {
        Platform::sound().MessageBeep();
    }
    ++AlarmTicks;
}
