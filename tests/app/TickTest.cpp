// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/ProgramTest.h"
#include "tests/fakes/TimerStates.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Drives the program second by second: a test puts the timer into a state with SetCount,
// SetAlarmTicks or SetRunning, works the controls, calls tick() and reads the display, the colours
// and the calls recorded by the fake sound. At a count of zero or below, with the alarm on, a tick
// takes one alarm step, up to six in all. Odd steps invert the label and even ones restore it, so
// the colours tell which step came last. Stopping or Clock Mode holds the steps where they are.
class TickTest : public ProgramTest
{
protected:
    bool inverted() const
    {
        return Controls().Label1->FontColor() == QColor(Qt::white) &&
               Controls().Label1->Color() == QColor(Qt::black);
    }
    // Not the opposite of inverted(): with any other pair of colours both are false.
    bool normal() const
    {
        return Controls().Label1->FontColor() == QColor(Qt::black) &&
               Controls().Label1->Color() == QColor(Qt::white);
    }
    QString display() const { return Controls().Label1->Caption(); }
    // The file stays empty; it just has to exist, since the fake sound records the name and the
    // tests compare that.
    QString existingWav()
    {
        const QString name = fakes().dir.filePath(QStringLiteral("alarm.wav"));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return name;
    }
};

TEST_F(TickTest, CountsDownAndMirrorsTheCountIntoTheTitle)
{
    tick();
    EXPECT_EQ(Form1->timer().CountSeconds(), 1799);
    EXPECT_EQ(display(), QStringLiteral("29:59"));
    EXPECT_EQ(Application->Title(), QStringLiteral("29:59"));
    EXPECT_EQ(Form1->TaskbarText(), QStringLiteral("29:59"));
}

// The minute is the mode and the second tells running from stopped, so each of the six ticks
// expects its own text, such as 1:02:02 PM for mode 2 stopped. A caption left over from the tick
// before would fail.
TEST_F(TickTest, CaptionFollowsTheClockInEveryModeAndState)
{
    fakes().clock.settings.amDesignator = QStringLiteral("AM");
    fakes().clock.settings.pmDesignator = QStringLiteral("PM");
    // New regional settings reach the window as the system announces them.
    QEvent localeChange(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &localeChange);
    for (int mode : {0, 1, 2}) {
        for (bool running : {true, false}) {
            Controls().RadioGroup1->setItemIndex(mode);
            SetRunning(timer(), running);
            fakes().clock.time = QTime(13, mode, running ? 1 : 2);
            tick();
            EXPECT_EQ(Form1->Caption(), QStringLiteral("1:%1:0%2 PM")
                                            .arg(mode, 2, 10, QLatin1Char('0'))
                                            .arg(running ? 1 : 2));
        }
    }
}

// The tick that brings the count from 1 to 0 also takes the first alarm step: it restores the
// window, turns to TabSheet1, inverts and beeps. The last two rows repeat step 6 to show that
// nothing follows it.
TEST_F(TickTest, WholeAlarmFromThreeSeconds)
{
    SetCount(timer(), 3);
    Form1->showMinimized();
    Controls().TabSheet3->Show();
    struct Step
    {
        const char* display;
        bool restored;
        bool inverted;
        int beeps;
        int alarmTicks;
    } const steps[] = {
        {"00:02", false, false, 0, 0}, {"00:01", false, false, 0, 0}, {"00:00", true, true, 1, 1},
        {"00:00", true, false, 2, 2},  {"00:00", true, true, 3, 3},   {"00:00", true, false, 4, 4},
        {"00:00", true, true, 5, 5},   {"00:00", true, false, 6, 6},  {"00:00", true, false, 6, 6},
        {"00:00", true, false, 6, 6},
    };
    for (const Step& step : steps) {
        tick();
        SCOPED_TRACE(step.alarmTicks);
        EXPECT_EQ(display(), QString::fromLatin1(step.display));
        EXPECT_EQ(!Form1->isMinimized(), step.restored);
        EXPECT_EQ(inverted(), step.inverted);
        if (!step.inverted) {
            // Normal colours are demanded only from the first alarm step on; before it, the label
            // just must not be inverted.
            EXPECT_TRUE(normal() || step.alarmTicks == 0);
        }
        EXPECT_EQ(fakes().sound.calls.count(QStringLiteral("beep")), step.beeps);
        EXPECT_EQ(Form1->timer().AlarmTicks(), step.alarmTicks);
        if (step.restored) {
            EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet1);
        } else
            EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet3);
    }
}

// The window is minimized again after step 1, and the five ticks that follow reach step 6 without
// bringing it back.
TEST_F(TickTest, RestoresOnlyAtTheFirstStep)
{
    SetCount(timer(), 1);
    Form1->showMinimized();
    tick();
    EXPECT_FALSE(Form1->isMinimized());
    Form1->showMinimized();
    tick(5);
    EXPECT_TRUE(Form1->isMinimized());
    EXPECT_EQ(Form1->timer().AlarmTicks(), 6);
}

TEST_F(TickTest, WavFilePlaysOnceAndTheOtherStepsStaySilent)
{
    const QString wav = existingWav();
    Controls().UseWavFile->setChecked(true);
    Controls().SetWav->setText(wav);
    SetCount(timer(), 1);
    // The first tick counts 1 down to 0 and plays the file, the next five are silent steps, and
    // the last two do nothing.
    tick(8);
    EXPECT_EQ(fakes().sound.calls, QStringList{QStringLiteral("play:") + wav});
    EXPECT_EQ(Form1->timer().AlarmTicks(), 6);
    EXPECT_TRUE(normal());
}

TEST_F(TickTest, MissingOrDirectoryWavGivesSixBeeps)
{
    for (const QString& name :
         {fakes().dir.filePath(QStringLiteral("missing.wav")), fakes().dir.path(), QString()}) {
        fakes().sound.calls.clear();
        // The round before leaves the alarm spent at six steps; without this reset the next name
        // would give no sound at all.
        SetAlarmTicks(timer(), 0);
        Controls().UseWavFile->setChecked(true);
        Controls().SetWav->setText(name);
        SetCount(timer(), 0);
        tick(7);
        EXPECT_EQ(fakes().sound.calls, QStringList(6, QStringLiteral("beep"))) << qPrintable(name);
    }
}

// Steps 1 and 2 beep with the box off, step 3 is silent because the file exists, and step 4 beeps
// because the name no longer leads to a file: three beeps from four steps.
TEST_F(TickTest, WavSettingsAreReadAtEveryStep)
{
    const QString wav = existingWav();
    SetCount(timer(), 0);
    tick(2); // two beeps with the check box off
    Controls().UseWavFile->setChecked(true);
    Controls().SetWav->setText(wav);
    tick(); // the file exists but only the first step plays it
    Controls().SetWav->setText(wav + QStringLiteral(".gone"));
    tick();
    EXPECT_EQ(fakes().sound.calls, (QStringList{QStringLiteral("beep"), QStringLiteral("beep"),
                                                QStringLiteral("beep")}));
}

// Reaching zero with the alarm off takes no step, so the alarm is not used up: the first tick
// after the box is checked is step 1.
TEST_F(TickTest, AlarmOffStopsSilentlyAndCheckingItLaterStartsTheAlarm)
{
    Controls().AlarmOn->setChecked(false);
    SetCount(timer(), 1);
    tick(3);
    EXPECT_EQ(display(), QStringLiteral("00:00"));
    EXPECT_TRUE(fakes().sound.calls.isEmpty());
    EXPECT_EQ(Form1->timer().AlarmTicks(), 0);
    Controls().AlarmOn->setChecked(true);
    tick();
    EXPECT_EQ(Form1->timer().AlarmTicks(), 1);
    EXPECT_TRUE(inverted());
}

// While stopped, the step number, the sounds and the inverted colours all stay as step 3 left
// them; after Start the next tick is step 4, which is an even one and so restores the colours.
TEST_F(TickTest, StopHoldsTheAlarmAndStartContinuesIt)
{
    SetCount(timer(), 0);
    tick(3);
    ASSERT_EQ(Form1->timer().AlarmTicks(), 3);
    ASSERT_TRUE(inverted()); // the third step inverts
    Controls().Stop->click();
    tick(4);
    EXPECT_EQ(Form1->timer().AlarmTicks(), 3);
    EXPECT_EQ(fakes().sound.calls.size(), 3);
    EXPECT_TRUE(inverted());
    Controls().Start->click();
    tick();
    EXPECT_EQ(Form1->timer().AlarmTicks(), 4);
    EXPECT_TRUE(normal());
}

// Clock Mode writes the time over the display but leaves the alarm at step 1 with its colours;
// back in mode 0 the next tick takes step 2.
TEST_F(TickTest, ClockModeFreezesTheAlarmAndLeavingItContinues)
{
    fakes().clock.time = QTime(0, 5, 0);
    SetCount(timer(), 0);
    tick(); // step 1: inverted
    Controls().RadioGroup1->setItemIndex(2);
    tick(3);
    EXPECT_EQ(Form1->timer().AlarmTicks(), 1);
    EXPECT_TRUE(inverted());
    EXPECT_EQ(display(), QStringLiteral("12:05 A"));
    EXPECT_EQ(Application->Title(), Form1->Caption());
    Controls().RadioGroup1->setItemIndex(0);
    tick();
    EXPECT_EQ(Form1->timer().AlarmTicks(), 2);
    EXPECT_EQ(display(), QStringLiteral("00:00"));
}

// In Clock Mode a tick draws the time even when stopped and leaves the count at 1800. In the other
// modes a stopped tick does not redraw, which is why the clock text remains afterwards.
TEST_F(TickTest, ClockModeShowsTheClockEvenWhenStopped)
{
    SetRunning(timer(), false);
    Controls().RadioGroup1->setItemIndex(2);
    fakes().clock.time = QTime(23, 59, 30);
    tick();
    EXPECT_EQ(display(), QStringLiteral("11:59 P"));
    EXPECT_EQ(Form1->timer().CountSeconds(), 1800);
    // Leaving Clock Mode while stopped leaves the clock text on the display.
    Controls().RadioGroup1->setItemIndex(0);
    tick();
    EXPECT_EQ(display(), QStringLiteral("11:59 P"));
}

// Nine ticks bring 9990 to 9999 and the other eleven change nothing; 9999 seconds are 166 minutes
// and 39 seconds. A count set beyond the limit, here 12000, is still shown, as 200:00, but does
// not rise.
TEST_F(TickTest, CountUpStopsAtNineThousandNineHundredNinetyNineSeconds)
{
    Controls().RadioGroup1->setItemIndex(1);
    SetCount(timer(), 9990);
    tick(20);
    EXPECT_EQ(Form1->timer().CountSeconds(), 9999);
    EXPECT_EQ(display(), QStringLiteral("166:39"));
    SetCount(timer(), 200 * 60);
    tick();
    EXPECT_EQ(display(), QStringLiteral("200:00"));
    EXPECT_TRUE(fakes().sound.calls.isEmpty());
}

// An index of -1 means no button is chosen, and the count then rises from -5 to -4. The display
// shows a count below zero as 00:00, and the alarm starts although the count never stood at
// exactly zero.
TEST_F(TickTest, UnknownModeCountsUpAndNegativeCountsRaiseTheAlarm)
{
    Controls().RadioGroup1->setItemIndex(-1);
    SetCount(timer(), -5);
    tick();
    EXPECT_EQ(Form1->timer().CountSeconds(), -4);
    EXPECT_EQ(display(), QStringLiteral("00:00"));
    EXPECT_EQ(Form1->timer().AlarmTicks(), 1);
    Controls().RadioGroup1->setItemIndex(0);
    tick();
    EXPECT_EQ(Form1->timer().CountSeconds(), -4); // counting down from below zero does nothing
}

// Counting up takes the count to 3, and three of the five ticks down bring it back to 0. The
// remaining two ticks are silent, because the six steps already taken still count.
TEST_F(TickTest, SpentAlarmDoesNotComeBack)
{
    SetCount(timer(), 0);
    tick(6);
    Controls().RadioGroup1->setItemIndex(1);
    tick(3);
    Controls().RadioGroup1->setItemIndex(0);
    tick(5);
    EXPECT_EQ(fakes().sound.calls.size(), 6);
    EXPECT_EQ(Form1->timer().CountSeconds(), 0);
}

// The sound device is held from before the alarm's first sound to after its
// last, and let go at the first tick that takes no step, so no device stays
// open while an alarm waits or after it.
TEST_F(TickTest, HoldsTheSoundDeviceWhileTheAlarmSteps)
{
    const QString wav = existingWav();
    const struct
    {
        const char* name;
        std::function<void()> during; // after the alarm's second step
        // The number in each entry is how many sounds had been asked for when the device was taken
        // or let go. A pause after two beeps thus gives a release after 2 and a new hold after 2.
        QStringList holds;
    } rows[] = {
        {"six steps", [] {}, {QStringLiteral("hold after 0"), QStringLiteral("release after 6")}},
        {"stopped, then started",
         [this] {
             Controls().Stop->click();
             tick(2);
             Controls().Start->click();
         },
         {QStringLiteral("hold after 0"), QStringLiteral("release after 2"),
          QStringLiteral("hold after 2"), QStringLiteral("release after 6")}},
        {"Clock Mode and back",
         [this] {
             Controls().RadioGroup1->setItemIndex(2);
             tick();
             Controls().RadioGroup1->setItemIndex(0);
         },
         {QStringLiteral("hold after 0"), QStringLiteral("release after 2"),
          QStringLiteral("hold after 2"), QStringLiteral("release after 6")}},
        {"started anew",
         [this] {
             // A new count of five minutes ends the alarm at its second step, and the six ticks
             // that follow come nowhere near zero, so the device is not taken again.
             Controls().SetTime->setText(QStringLiteral("5"));
             Controls().StartNew->click();
         },
         {QStringLiteral("hold after 0"), QStringLiteral("release after 2")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fakes().sound.calls.clear();
        fakes().sound.holds.clear();
        Controls().UseWavFile->setChecked(false);
        // Each row starts from a fresh alarm at zero, whatever count and step the row before left
        // behind.
        SetAlarmTicks(timer(), 0);
        SetCount(timer(), 0);
        tick(2);
        row.during();
        // Six ticks are enough for the four steps still due and for one tick without a step, which
        // is the one that lets the device go.
        tick(6);
        EXPECT_EQ(fakes().sound.holds, row.holds);
        EXPECT_FALSE(fakes().sound.held);
    }
    // The file plays at the first step only; the device is held to the last.
    fakes().sound.calls.clear();
    fakes().sound.holds.clear();
    Controls().UseWavFile->setChecked(true);
    Controls().SetWav->setText(wav);
    SetAlarmTicks(timer(), 0);
    SetCount(timer(), 0);
    tick(7);
    EXPECT_EQ(fakes().sound.calls, QStringList{QStringLiteral("play:") + wav});
    EXPECT_EQ(fakes().sound.holds,
              (QStringList{QStringLiteral("hold after 0"), QStringLiteral("release after 1")}));
}

// The count is changed to 42 while stopped, so a tick that redrew would show 00:42; the display
// keeps the 00:00 and the inverted colours of alarm step 1.
TEST_F(TickTest, PausedKeepsDisplayTitleAndColours)
{
    SetCount(timer(), 0);
    tick();
    SetRunning(timer(), false);
    const QString title = Application->Title();
    SetCount(timer(), 42);
    tick(3);
    EXPECT_EQ(display(), QStringLiteral("00:00"));
    EXPECT_EQ(Application->Title(), title);
    EXPECT_TRUE(inverted());
}

} // namespace
