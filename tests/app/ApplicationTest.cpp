// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Application, TitleIsTheTaskbarTextAndTheTitleOnlyWhileMinimised)
{
    FakeProgram program;
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    Application->setTitle(QStringLiteral("12:34"));
    EXPECT_EQ(Form1->windowIconText(), QStringLiteral("12:34"));
    EXPECT_EQ(Form1->windowTitle(), Form1->Caption());

    Form1->showMinimized();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("12:34"));
    Application->setTitle(QStringLiteral("12:33"));
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("12:33"));
    Form1->setCaption(QStringLiteral("1:00:00 pm"));
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("12:33"));

    Application->Restore();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("1:00:00 pm"));
    EXPECT_EQ(Form1->windowIconText(), QStringLiteral("12:33"));
}

TEST(Application, RestoreDoesNothingWhenNotMinimised)
{
    FakeProgram program;
    Form1->show();
    const Qt::WindowStates before = Form1->windowState();
    Application->Restore();
    EXPECT_EQ(Form1->windowState(), before);
    EXPECT_TRUE(Form1->isVisible());
}

} // namespace
