// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "settings/Settings.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A session's end, a closed terminal, Ctrl+C: the settings are saved as a
// close saves them, no box waits for an answer, and the program ends with
// the signal's status.
TEST(Termination, SignalSavesTheSettingsAndEndsWithTheSignalsStatus)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        FakeProgram program;
        QTimer::singleShot(0, Form1, [&] {
            Form1->setFramePosition(QPoint(123, 45));
            Controls().SetTime->setText(QStringLiteral("12"));
            program.platform.termination.request(signal);
        });
        EXPECT_EQ(Application->Run(), 128 + signal);
        const Settings saved = ReadSettings(program.platform.settingsPath());
        EXPECT_EQ(saved.WindowLeft, 123);
        EXPECT_EQ(saved.WindowTop, 45);
        EXPECT_EQ(saved.StartMinutes(), 12);
        EXPECT_TRUE(program.platform.messageBox.shown.isEmpty());
    }
}

TEST(Termination, FailedSaveIsOneLineOnStderrAndNoBox)
{
    FakeProgram program;
    ASSERT_TRUE(QDir(program.platform.dir.path()).mkdir(QStringLiteral("vornic.INI")));
    testing::internal::CaptureStderr();
    QTimer::singleShot(0, Form1, [&] { program.platform.termination.request(SIGTERM); });
    EXPECT_EQ(Application->Run(), 143);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vornic: Unable to write to " + program.platform.settingsPath().toStdString() +
                  ".\n");
    EXPECT_TRUE(program.platform.messageBox.shown.isEmpty());
}

// Another program holds the settings file locked.
int holdLock(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    return fd;
}

// A signal that comes while the close's save waits for the lock ends the
// wait with no box; the save the signal makes then ends the program.
TEST(Termination, SignalDuringTheClosesLockWaitEndsItWithoutABox)
{
    FakeProgram program;
    const int holder = holdLock(program.platform.settingsPath());
    int asked = 0;
    QTimer::singleShot(0, Form1, [&] {
        Form1->setFramePosition(QPoint(31, 41));
        program.platform.termination.setPending([&] { return ++asked > 2; });
        Form1->close();
        EXPECT_GT(asked, 2);
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_TRUE(program.platform.messageBox.shown.isEmpty());
        program.platform.termination.setPending({});
        ::close(holder);
        program.platform.termination.request(SIGTERM);
    });
    EXPECT_EQ(Application->Run(), 143);
    EXPECT_EQ(ReadSettings(program.platform.settingsPath()).WindowLeft, 31);
    EXPECT_TRUE(program.platform.messageBox.shown.isEmpty());
}

// A further signal ends the signal's own save's wait.
TEST(Termination, FurtherSignalEndsTheSavesWaitAndTheProgram)
{
    FakeProgram program;
    const int holder = holdLock(program.platform.settingsPath());
    testing::internal::CaptureStderr();
    QTimer::singleShot(0, Form1, [&] {
        program.platform.termination.setPending([] { return true; });
        program.platform.termination.request(SIGTERM);
    });
    EXPECT_EQ(Application->Run(), 143);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to write to"), std::string::npos);
    EXPECT_EQ(QFile(program.platform.settingsPath()).size(), 0);
    ::close(holder);
}

TEST(Termination, SessionManagersRequestSavesAndTheProgramGoesOn)
{
    FakeProgram program;
    Form1->setFramePosition(QPoint(77, 88));
    program.platform.termination.request(0);
    EXPECT_EQ(ReadSettings(program.platform.settingsPath()).WindowLeft, 77);
    // Ending is the session manager's: the loop still runs to a close.
    QTimer::singleShot(0, Form1, [] { Form1->close(); });
    EXPECT_EQ(Application->Run(), 0);
}

} // namespace
