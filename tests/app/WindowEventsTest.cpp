// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"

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

} // namespace
