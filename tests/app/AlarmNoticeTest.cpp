// SPDX-License-Identifier: MIT
#include "app/AlarmNotice.h"
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/ProgramTest.h"
#include "tests/fakes/TimerStates.h"
#include "widgets/TLabel.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Update = FakeLauncherEntry::Update;

// The window as the user left it when the alarm comes.
enum class Window { NeverShown, Minimised, BehindAnother, Active };

// Runs a count to its last second, puts the window in a chosen state, ticks, and then reads what
// the fakes recorded. The notification's calls are kept in order as strings, "show:title|text" or
// "withdraw", so mid(1) is what followed the first show.
class AlarmNoticeTest : public ProgramTest
{
protected:
    // Looked up at each use rather than kept, since many tests replace the program halfway and its
    // fakes with it.
    FakeDesktopNotification& notification() { return fakes().notification; }
    QList<Update>& updates() { return fakes().launcherEntry.updates; }

    // Starts `minutes` from the Set page and lets all but the last second go.
    void startNearTheEnd(const char* minutes)
    {
        Controls().SetTime->setText(QString::fromLatin1(minutes));
        Controls().StartNew->click();
        // Has to follow the click, which starts a fresh count. With one second left the next tick
        // reaches zero, while the notice still names the minutes that were started.
        SetCount(timer(), 1);
    }

    void place(Window w)
    {
        switch (w) {
        case Window::NeverShown:
            break;
        case Window::Minimised:
            Application->Minimize();
            break;
        case Window::BehindAnother:
            Form1->show();
            // Shown and activated after Form1, which leaves Form1 visible but not active: neither
            // minimised nor in use.
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            break;
        case Window::Active:
            Form1->show();
            Form1->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
            break;
        }
    }

    // Minimised when the alarm of a five-minute count fires.
    void alarmWhileMinimised()
    {
        startNearTheEnd("5");
        place(Window::Minimised);
        tick();
        // Comparing the whole list also shows that nothing was sent before the alarm.
        ASSERT_EQ(notification().calls,
                  QStringList{QStringLiteral("show:Vornic|Time is up: 5 minutes")});
    }

    // A top-level window that belongs to the fixture, not to the program, so it outlives each
    // replaced program.
    QWidget other;
};

TEST_F(AlarmNoticeTest, NotifiesOnlyWhenTheWindowIsOutOfSightAtTheAlarm)
{
    struct Row
    {
        const char* what;
        Window window;
        bool notified;
    };
    const Row rows[] = {
        {"never shown", Window::NeverShown, true},
        {"minimised", Window::Minimised, true},
        {"behind another window", Window::BehindAnother, true},
        {"the active window", Window::Active, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The old program must be gone before the next is built. Assigning make_unique alone would
        // construct the second while the first still lives, and both use the globals Form1 and
        // Application.
        program.reset();
        program = std::make_unique<FakeProgram>();
        // Hides what an earlier row may have left in front, so that each row starts from the same
        // desktop.
        other.hide();
        startNearTheEnd("5");
        place(r.window);
        tick();
        // Proves the alarm fired in this row, so an empty call list means the notice was held back
        // and not that the alarm was missing.
        EXPECT_EQ(Form1->timer().AlarmTicks(), 1);
        EXPECT_EQ(notification().calls,
                  r.notified ? QStringList{QStringLiteral("show:Vornic|Time is up: 5 minutes")}
                             : QStringList{});
        // The screen reader hears it in every case.
        EXPECT_EQ(fakes().announcer.texts, QStringList{QStringLiteral("Time is up")});
    }
}

TEST_F(AlarmNoticeTest, OneNotificationPerAlarmThatTheAlarmsOwnRestoreKeeps)
{
    alarmWhileMinimised();
    EXPECT_FALSE(Form1->isMinimized()) << "the alarm no longer restores the window";
    // The restore activates the window; that is no sign the user is back.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    tick(8);
    // One tick in alarmWhileMinimised and eight here make nine, yet the count stays at 6: the
    // alarm has run out by itself, and its end neither withdraws the notice nor shows another.
    EXPECT_EQ(Form1->timer().AlarmTicks(), 6);
    EXPECT_EQ(notification().calls.size(), 1) << notification().calls.join(u' ').toStdString();
    EXPECT_EQ(fakes().announcer.texts.size(), 1);
}

TEST_F(AlarmNoticeTest, TextNamesTheMinutesOfTheStartFromTheSettings)
{
    // No start from the Set page: the count the settings file set.
    program.reset();
    // The settings file is written through the fake platform while the program is being set up,
    // because the start time must be in place when the settings are read.
    program = std::make_unique<FakeProgram>([](FakePlatform& p) {
        QFile f(p.settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nSTART TIME=1\r\n");
    });
    SetCount(timer(), 1);
    tick();
    // One minute also checks the singular, against the "5 minutes" of the other tests.
    EXPECT_EQ(notification().calls,
              QStringList{QStringLiteral("show:Vornic|Time is up: 1 minute")});
}

TEST_F(AlarmNoticeTest, NoNotificationWithoutAnAlarm)
{
    // Alarm Off: the count stops at zero in silence.
    Controls().AlarmOn->setChecked(false);
    startNearTheEnd("5");
    place(Window::Minimised);
    // The first tick reaches zero; the other two would show an alarm that came late.
    tick(3);
    // Clock Mode: never an alarm.
    Controls().RadioGroup1->setItemIndex(2);
    // Switched on again so that Clock Mode alone accounts for the silence.
    Controls().AlarmOn->setChecked(true);
    tick(3);
    EXPECT_TRUE(notification().calls.isEmpty()) << notification().calls.join(u' ').toStdString();
    EXPECT_TRUE(fakes().announcer.texts.isEmpty());
    // An alarm restores the window, so one that is still minimised is further proof that none
    // came.
    EXPECT_TRUE(Form1->isMinimized());
}

TEST_F(AlarmNoticeTest, StartingAgainWithdrawsIt)
{
    struct Row
    {
        const char* what;
        std::function<void()> start;
    };
    const Row rows[] = {
        {"Start on the Timer page", [] { Controls().Start->click(); }},
        {"Start on the Set page",
         [] {
             Controls().SetTime->setText(QStringLiteral("3"));
             Controls().StartNew->click();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        program.reset();
        program = std::make_unique<FakeProgram>();
        alarmWhileMinimised();
        r.start();
        // The whole remainder is compared, so a second withdrawal or a new notice fails too.
        EXPECT_EQ(notification().calls.mid(1), QStringList{QStringLiteral("withdraw")});
        EXPECT_FALSE(Application->alarmNotice().notificationShown());
    }
}

TEST_F(AlarmNoticeTest, ATerminationSignalWithdrawsIt)
{
    alarmWhileMinimised();
    // Handed to the fake, as a real SIGTERM could end the test process.
    fakes().termination.request(SIGTERM);
    EXPECT_EQ(notification().calls.mid(1), QStringList{QStringLiteral("withdraw")});
    EXPECT_FALSE(Application->alarmNotice().notificationShown());
}

TEST_F(AlarmNoticeTest, AStartThatStartsNothingLeavesItUp)
{
    alarmWhileMinimised();
    // An empty field and one that is no number start nothing.
    for (const char* text : {"", "1 3"}) {
        Controls().SetTime->setText(QString::fromLatin1(text));
        Controls().StartNew->click();
    }
    // The one call is the original show; a withdrawal would make it two.
    EXPECT_EQ(notification().calls.size(), 1) << notification().calls.join(u' ').toStdString();
}

TEST_F(AlarmNoticeTest, TheUsersClickOrKeyInTheWindowWithdrawsIt)
{
    struct Row
    {
        const char* what;
        std::function<void()> input;
    };
    const Row rows[] = {
        {"click on the display", [] { QTest::mouseClick(Controls().Label1, Qt::LeftButton); }},
        {"key in the window", [] { QTest::keyClick(Form1, Qt::Key_Tab); }},
        {"click on Stop", [] { QTest::mouseClick(Controls().Stop, Qt::LeftButton); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        program.reset();
        program = std::make_unique<FakeProgram>();
        alarmWhileMinimised();
        // Input elsewhere is not the user coming back to the timer.
        other.show();
        // This window shares the QApplication with the program, so a filter on all events sees its
        // clicks and keys too. Only input to the program's own window may count.
        QTest::mouseClick(&other, Qt::LeftButton);
        QTest::keyClick(&other, Qt::Key_A);
        EXPECT_EQ(notification().calls.size(), 1);

        r.input();
        EXPECT_EQ(notification().calls.mid(1), QStringList{QStringLiteral("withdraw")});
        // Once withdrawn, more input asks for nothing more.
        r.input();
        EXPECT_EQ(notification().calls.size(), 2);
    }
}

TEST_F(AlarmNoticeTest, ClickingItBringsTheWindowUpAndActivatesIt)
{
    alarmWhileMinimised();
    // The user minimised the window again during the alarm.
    Application->Minimize();
    // Plays the user's click on the notification.
    notification().activate();
    EXPECT_FALSE(Form1->isMinimized());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(notification().calls.mid(1), QStringList{QStringLiteral("withdraw")});
}

TEST_F(AlarmNoticeTest, TheProgramsEndWithdrawsItAndHidesTheBar)
{
    alarmWhileMinimised();
    // Destroys the application alone; the fakes must live on so that their records can be read
    // afterwards.
    program->application.reset();
    EXPECT_EQ(notification().calls.mid(1), QStringList{QStringLiteral("withdraw")});

    // A bar on the taskbar entry goes too.
    program.reset();
    program = std::make_unique<FakeProgram>();
    tick();
    // A new program is already counting down, so one tick is enough to put a bar on the entry.
    ASSERT_EQ(updates().size(), 1);
    program->application.reset();
    ASSERT_EQ(updates().size(), 2);
    EXPECT_FALSE(updates().last().visible);
    EXPECT_TRUE(notification().calls.isEmpty()) << "withdrew what was never shown";
}

TEST_F(AlarmNoticeTest, TaskbarProgressIsSentWhenItMovesAHundredth)
{
    Controls().SetTime->setText(QStringLiteral("5"));
    Controls().StartNew->click();
    EXPECT_TRUE(updates().isEmpty()) << "sent before the first tick";
    // 300 s: a hundredth of the bar every 3 s.
    tick(4);
    // The first tick sends 1/300. The next two, 2/300 and 3/300, are less than a hundredth further
    // and are held back; 4/300 is a full 3/300 on and goes out.
    EXPECT_EQ(updates(), (QList<Update>{{1.0 / 300, true}, {4.0 / 300, true}}));

    // Stopped: hidden once, then nothing while it stays stopped.
    Controls().Stop->click();
    tick(3);
    EXPECT_EQ(updates().mid(2), (QList<Update>{{0.0, false}}));
    Controls().Start->click();
    tick();
    // Only 1/300 past the last value shown, but sent at once because the bar was hidden in
    // between.
    EXPECT_EQ(updates().mid(3), (QList<Update>{{5.0 / 300, true}}));

    // A new count goes out with its first tick.
    Controls().StartNew->click();
    tick();
    // Here the value falls from 5/300 to 1/300, so a move backwards must be sent as well.
    EXPECT_EQ(updates().mid(4), (QList<Update>{{1.0 / 300, true}}));
}

TEST_F(AlarmNoticeTest, TaskbarProgressIsHiddenOutsideACountDown)
{
    struct Row
    {
        const char* what;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"Count Up", [] { Controls().RadioGroup1->setItemIndex(1); }},
        {"Clock Mode", [] { Controls().RadioGroup1->setItemIndex(2); }},
        {"the alarm", [this] { SetCount(timer(), 1); }},
        {"zero with Alarm Off",
         [this] {
             Controls().AlarmOn->setChecked(false);
             SetCount(timer(), 1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        program.reset();
        program = std::make_unique<FakeProgram>();
        tick();
        // The bar has to be up before the change, or there would be nothing to hide.
        ASSERT_EQ(updates().size(), 1);
        ASSERT_TRUE(updates().last().visible);
        r.change();
        tick(3);
        // Three ticks but one update: the bar is hidden once and not again on later ticks.
        EXPECT_EQ(updates().mid(1), (QList<Update>{{0.0, false}}));
    }
}

TEST_F(AlarmNoticeTest, CountUpAndClockModeNeverTouchTheTaskbarEntry)
{
    for (int mode : {1, 2}) {
        program.reset();
        program = std::make_unique<FakeProgram>();
        // Set before the first tick, so no bar from the count down is ever sent. Index 1 is Count
        // Up and 2 is Clock Mode.
        Controls().RadioGroup1->setItemIndex(mode);
        tick(3);
        EXPECT_TRUE(updates().isEmpty()) << "mode " << mode;
    }
}

} // namespace
