// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two texts compete for the title bar: the form's caption and the application's title. The test
// follows both through minimising and restoring and counts the writes, so that needless ones show
// up too.
TEST(Application, TitleIsTheTaskbarTextAndTheTitleOnlyWhileMinimised)
{
    FakeProgram program;
    const FakeWindowEvents& events = program.platform.windowEvents;
    Form1->show();
    // Waits until the window is on screen, so that what showing it causes is not counted below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    const int flushes = events.flushes;
    const int titleWrites = events.titleWrites;
    Application->setTitle(QStringLiteral("12:34"));
    EXPECT_EQ(Form1->windowIconText(), QStringLiteral("12:34"));
    EXPECT_EQ(Form1->windowTitle(), Form1->Caption());
    // A new icon name alone goes out only with a flush.
    EXPECT_EQ(events.flushes, flushes + 1);
    EXPECT_EQ(events.titleWrites, titleWrites);

    Form1->showMinimized();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("12:34"));
    // A new baseline, because minimising has itself just changed the title.
    const int minimisedWrites = events.titleWrites;
    Application->setTitle(QStringLiteral("12:33"));
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("12:33"));
    EXPECT_EQ(events.titleWrites, minimisedWrites + 1);
    // The caption is only kept while minimised; it reaches the title at the Restore below.
    Form1->setCaption(QStringLiteral("1:00:00 pm"));
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("12:33"));
    EXPECT_EQ(events.titleWrites, minimisedWrites + 1) << "the title did not change";

    Application->Restore();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("1:00:00 pm"));
    EXPECT_EQ(Form1->windowIconText(), QStringLiteral("12:33"));
}

TEST(Application, RestoreDoesNothingWhenNotMinimised)
{
    FakeProgram program;
    Form1->show();
    // Restore must leave a window that is not minimised in exactly the state it had.
    const Qt::WindowStates before = Form1->windowState();
    Application->Restore();
    EXPECT_EQ(Form1->windowState(), before);
    EXPECT_TRUE(Form1->isVisible());
}

} // namespace
