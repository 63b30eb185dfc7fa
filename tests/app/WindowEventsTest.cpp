// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main window is handed over once it has a native window, shown or
// started iconic; a window handed over before that (or never) would go on
// hearing its own title writes every second.
class WindowEventsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(WindowEventsTest, RunHandsOverTheMainWindowOnceItExists)
{
    const bool startMinimized = GetParam();
    FakeProgram program;
    const FakeWindowEvents& events = program.platform.windowEvents;
    Form1->setStartsMinimized(startMinimized);
    QTimer::singleShot(0, Application, [] { Application->Terminate(); });
    Application->Run();

    ASSERT_EQ(events.windows.size(), 1);
    ASSERT_NE(events.windows.front(), nullptr);
    EXPECT_EQ(events.windows.front().data(), Form1->windowHandle());
    EXPECT_EQ(Form1->isMinimized(), startMinimized);
}

INSTANTIATE_TEST_SUITE_P(Shown, WindowEventsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "StartMinimized" : "Shown"; });

// The window manager's moves that tell the window nothing come through the
// frame watchers Run hands over: a move away and back onto the program's own
// place snaps once it is over, and not while the window manager holds the
// keyboard for it.
TEST(FrameWatch, AMoveBackOntoTheStartPositionSnapsOnceTheKeyboardIsBack)
{
    FakeProgram program;
    FakeWindowEvents& events = program.platform.windowEvents;
    Form1->setFramePosition({3, 100});
    QTimer::singleShot(0, Application, [] { Application->Terminate(); });
    Application->Run();
    ASSERT_TRUE(events.moved && events.grabbed);
    Form1->show();
    // The program's own placing settles first. The offscreen platform
    // counts its pretend frame its own way, so the test goes by changes.
    QTest::qWait(700);
    const QPoint placed = Form1->FramePosition();
    ASSERT_LT(placed.x(), 10);

    events.grabbed(true);
    events.moved();
    events.moved();
    QTest::qWait(500);
    EXPECT_EQ(Form1->FramePosition(), placed) << "snapped during the move";

    events.grabbed(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form1->FramePosition().x() < placed.x(); }, 2000))
        << "not snapped to the left edge";
    EXPECT_EQ(Form1->FramePosition().y(), placed.y());
}

// A window manager may minimise the window without Qt hearing of it (it
// leaves the window mapped); what the window system reports decides the
// title and whether the alarm's restore has anything to do.
struct MinimisedCase
{
    const char* name;
    bool minimisedByQt;
    bool reported;
};

class ReportedMinimised : public ::testing::TestWithParam<MinimisedCase>
{
};

TEST_P(ReportedMinimised, DecidesTheTitleAndTheRestore)
{
    const MinimisedCase& c = GetParam();
    FakeProgram program;
    FakeWindowEvents& events = program.platform.windowEvents;
    QTimer::singleShot(0, Application, [] { Application->Terminate(); });
    Application->Run();
    ASSERT_TRUE(events.minimisedChanged);
    Application->setTitle(QStringLiteral("12:34"));
    if (c.minimisedByQt)
        Form1->showMinimized();

    events.minimisedChanged(c.reported);
    EXPECT_EQ(Form1->windowTitle(), c.reported ? QStringLiteral("12:34") : Form1->Caption());
    EXPECT_EQ(Form1->windowIconText(), QStringLiteral("12:34"));

    Application->Restore();
    if (c.reported) {
        ASSERT_EQ(events.broughtBack.size(), 1);
        EXPECT_EQ(events.broughtBack.front().data(), Form1->windowHandle());
        EXPECT_FALSE(Form1->isMinimized());
    } else {
        EXPECT_TRUE(events.broughtBack.isEmpty()) << "a window not minimised was brought forward";
    }
    // Back, as the window manager then reports it: the caption is the title.
    events.minimisedChanged(false);
    EXPECT_EQ(Form1->windowTitle(), Form1->Caption());
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportedMinimised,
                         ::testing::Values(MinimisedCase{"UnheardByQt", false, true},
                                           MinimisedCase{"HeardByBoth", true, true},
                                           MinimisedCase{"RestoredUnheardByQt", true, false},
                                           MinimisedCase{"NeitherSays", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
