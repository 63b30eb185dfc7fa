#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TLabel.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Close, WritesTheSettingsAndEndsTheLoop)
{
    FakeProgram program;
    QTimer::singleShot(0, Form1, [] { Form1->close(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_TRUE(QFile::exists(program.platform.settingsPath()));
    EXPECT_TRUE(program.platform.messageBox.shown.isEmpty());
}

TEST(Close, AFailedSaveKeepsTheWindowOpenAndEveryCloseTriesAgain)
{
    FakeProgram program;
    // A directory where the file should be: the write is refused.
    ASSERT_TRUE(QDir(program.platform.dir.path()).mkdir(QStringLiteral("vornic.INI")));
    Form1->show();
    const QString expected = QStringLiteral("30:00|Unable to write to ") +
                             program.platform.settingsPath() + QLatin1Char('.');

    EXPECT_FALSE(Form1->close());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(program.platform.messageBox.shown, QStringList{expected});

    // The timer goes on.
    Form1->Timer1Timer(Form1->Timer1);
    EXPECT_EQ(Form1->Label1->Caption(), QStringLiteral("29:59"));

    EXPECT_FALSE(Form1->close());
    EXPECT_EQ(program.platform.messageBox.shown.size(), 2);

    ASSERT_TRUE(QDir(program.platform.dir.path()).rmdir(QStringLiteral("vornic.INI")));
    EXPECT_TRUE(Form1->close());
    EXPECT_FALSE(Form1->isVisible());
}

TEST(Close, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn)
{
    FakeProgram program;
    const std::runtime_error error("Something went wrong");
    Application->ShowException(error);
    EXPECT_EQ(program.platform.messageBox.shown,
              QStringList{QStringLiteral("30:00|Something went wrong.")});
    EXPECT_EQ(TApplication::ExceptionMessage(std::runtime_error("Ends in a stop.")),
              QStringLiteral("Ends in a stop."));
}

} // namespace
