// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TSpeedButton.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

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

    testing::internal::CaptureStderr();
    EXPECT_FALSE(Form1->close());
    // The box keeps to the path; the reason goes beside it, on stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vornic: cannot save " + program.platform.settingsPath().toStdString() +
                  ": Is a directory\n");
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(program.platform.messageBox.shown, QStringList{expected});

    // The timer goes on.
    TickTimer1();
    EXPECT_EQ(Controls().Label1->Caption(), QStringLiteral("29:59"));

    EXPECT_FALSE(Form1->close());
    EXPECT_EQ(program.platform.messageBox.shown.size(), 2);

    ASSERT_TRUE(QDir(program.platform.dir.path()).rmdir(QStringLiteral("vornic.INI")));
    EXPECT_TRUE(Form1->close());
    EXPECT_FALSE(Form1->isVisible());
}

// The error leaves a real handler, reached through the control's own signal,
// and meets the error box there: without the guard it would leave the click
// and fail the test as an exception.
TEST(Close, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn)
{
    const struct
    {
        const char* control;
        std::function<void()> trigger;
        const char* shown;
    } cases[] = {
        {"Test button", [] { Controls().Test->click(); }, "30:00|The sound service went away."},
        {"HomePage button", [] { QTest::mouseClick(Controls().HomePage, Qt::LeftButton); },
         "30:00|No browser."},
        {"email label", [] { QTest::mouseClick(Controls().email, Qt::LeftButton); },
         "30:00|No browser."},
        {"help window's Home Page item", [] { HelpForm->HomePage1->trigger(); },
         "30:00|No browser."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        FakeProgram program;
        // Services that fail the way a real one can: by throwing.
        program.platform.sound.failure = QStringLiteral("The sound service went away");
        program.platform.urlOpener.failure = QStringLiteral("No browser.");
        QFile wav(program.platform.dir.filePath(QStringLiteral("alarm.wav")));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.close();
        Controls().SetWav->setText(wav.fileName());
        Form1->show();

        c.trigger();
        EXPECT_EQ(program.platform.messageBox.shown, QStringList{QString::fromUtf8(c.shown)});

        // The program goes on: the timer counts and Close ends the loop.
        TickTimer1();
        EXPECT_EQ(Controls().Label1->Caption(), QStringLiteral("29:59"));
        QTimer::singleShot(0, Form1, [] { Form1->close(); });
        EXPECT_EQ(Application->Run(), 0);
        EXPECT_TRUE(QFile::exists(program.platform.settingsPath()));
        EXPECT_EQ(program.platform.messageBox.shown.size(), 1);
    }
    // A message that has its full stop gets no second one.
    EXPECT_EQ(TApplication::ExceptionMessage(std::runtime_error("Ends in a stop.")),
              QStringLiteral("Ends in a stop."));
}

} // namespace
