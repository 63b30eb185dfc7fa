// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Creates the program on a fake platform and checks what stands in the controls, the title and the
// timer right after creation, or once the event loop runs. Settings have to be in place inside the
// function handed to FakeProgram, because creation already reads them. This helper writes them
// there as one [SETTINGS] section whose body lines end in CRLF. Its ASSERT_TRUE leaves just the
// helper, so after a failed open the calling test still goes on, marked as failed.
void writeSettings(FakePlatform& p, const QByteArray& body)
{
    QFile f(p.settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SETTINGS]\r\n" + body);
}

TEST(Startup, WithoutSettingsOpensOnTheTimerPageCountingFromThirtyMinutes)
{
    // The clock and its designators are set before creation, since the caption checked below is
    // formed from them with no tick in between.
    FakeProgram program([](FakePlatform& p) {
        p.clock.settings.amDesignator = QStringLiteral("AM");
        p.clock.settings.pmDesignator = QStringLiteral("PM");
        p.clock.time = QTime(9, 30, 15);
    });
    EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet1);
    EXPECT_EQ(Controls().Label1->Caption(), QStringLiteral("30:00"));
    EXPECT_EQ(Application->Title(), QStringLiteral("30:00"));
    EXPECT_EQ(Form1->TaskbarText(), QStringLiteral("30:00"));
    EXPECT_EQ(Form1->Caption(), QStringLiteral("9:30:15 AM"));
    EXPECT_EQ(Controls().SetTime->text(), QStringLiteral("30"));
    EXPECT_EQ(Form1->pos(), QPoint(367, 280));
    EXPECT_TRUE(Controls().AlarmOn->isChecked());
    EXPECT_TRUE(Controls().StartRunning->isChecked());
    EXPECT_FALSE(Controls().StartMinimized->isChecked());
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), 0);
    EXPECT_TRUE(Form1->timer().Running());
    EXPECT_EQ(Form1->timer().AlarmTicks(), 0);
    EXPECT_TRUE(Controls().Label1->Opaque());
    EXPECT_FALSE(Form1->StartsMinimized());
    // The timer is armed, but no tick has run during creation.
    EXPECT_TRUE(Controls().Timer1->isActive());
    EXPECT_EQ(Controls().Timer1->interval(), 1000);
    // 30 minutes are 1800 seconds; a tick during creation would have left 1799.
    EXPECT_EQ(Form1->timer().CountSeconds(), 1800);
    // The help window exists, hidden, after the main window.
    ASSERT_NE(HelpForm, nullptr);
    EXPECT_FALSE(HelpForm->isVisible());
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Application->HelpFile(), QStringLiteral("vornic.chm"));
}

// With START RUNNING=NO the window opens on TabSheet2, except in Clock Mode, where it opens on
// TabSheet1 all the same. The 2:05 P comes from the fake clock's preset time.
TEST(Startup, PageAndWindowStateFollowTheSettings)
{
    struct Row
    {
        const char* settings;
        // A pointer to member, because the table is built before any row's program exists; it is
        // applied to the controls of the program created for that row.
        TTabSheet* MainWindowControls::*page;
        bool minimized;
        const char* display;
    } const rows[] = {
        {"START RUNNING=NO\r\n", &MainWindowControls::TabSheet2, false, "30:00"},
        {"START RUNNING=NO\r\nCOUNT DOWN=NO\r\n", &MainWindowControls::TabSheet2, false, "30:00"},
        {"START RUNNING=NO\r\nCLOCK MODE=YES\r\n", &MainWindowControls::TabSheet1, false, "2:05 P"},
        {"START MINIMIZED=YES\r\n", &MainWindowControls::TabSheet1, true, "30:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        FakeProgram program([&](FakePlatform& p) { writeSettings(p, row.settings); });
        EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().*row.page);
        EXPECT_EQ(Form1->StartsMinimized(), row.minimized);
        EXPECT_EQ(Controls().Label1->Caption(), QString::fromLatin1(row.display));
    }
}

TEST(Startup, ClockModePutsTheLongTimeTextInTheTaskbar)
{
    FakeProgram program([](FakePlatform& p) { writeSettings(p, "CLOCK MODE=YES\r\n"); });
    EXPECT_EQ(Form1->Caption(), QStringLiteral("2:05:09 pm"));
    EXPECT_EQ(Application->Title(), QStringLiteral("2:05:09 pm"));
    EXPECT_EQ(Controls().Label1->Caption(), QStringLiteral("2:05 P"));
}

// 0x2D is read as hexadecimal, 2 * 16 + 13 = 45. 35791394 is the largest minute count whose
// seconds fit a 32-bit int: times 60 it gives 2147483640, and one minute more would overflow.
TEST(Startup, OddStartTimesAreWrittenBackAsWholeMinutes)
{
    for (auto [value, field] : {std::pair{"-5", "-5"}, {"35791394", "35791394"}, {"0x2D", "45"}}) {
        FakeProgram program([value = value](FakePlatform& p) {
            writeSettings(p, QByteArray("START TIME=") + value + "\r\n");
        });
        EXPECT_EQ(Controls().SetTime->text(), QString::fromLatin1(field)) << value;
    }
}

TEST(Startup, StartMinimizedShowsOnlyTheTaskbarEntryAndRestoreComesBackNormal)
{
    FakeProgram program([](FakePlatform& p) { writeSettings(p, "START MINIMIZED=YES\r\n"); });
    // Queued before Run, so it fires inside the event loop, when the window is already minimized.
    // Terminate comes last, as Run would not return without it.
    QTimer::singleShot(0, qApp, [] {
        EXPECT_TRUE(Form1->isMinimized());
        EXPECT_EQ(Form1->windowTitle(), QStringLiteral("30:00"));
        Application->Restore();
        EXPECT_FALSE(Form1->isMinimized());
        EXPECT_EQ(Form1->windowTitle(), Form1->Caption());
        EXPECT_EQ(Form1->pos(), QPoint(367, 280));
        Application->Terminate();
    });
    EXPECT_EQ(Application->Run(), 0);
}

} // namespace
