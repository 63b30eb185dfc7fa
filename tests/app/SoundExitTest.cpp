// SPDX-License-Identifier: MIT
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program as a whole: its end must not wait for a play call that never
// returns. The probe is the program's start and close with the real sound
// service, which loads a libcanberra whose play blocks for good.
TEST(SoundAtExit, EndsAfterCloseWhileThePlayNeverReturns)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("alarm.wav"));
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    const QString playing = dir.filePath(QStringLiteral("playing"));

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(BLOCKING_CANBERRA_DIR));
    env.insert(QStringLiteral("VORNIC_TEST_PLAYING"), playing);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(SOUND_EXIT_PROBE), {wav, dir.path()});
    ASSERT_TRUE(probe.waitForStarted());
    // Only a guard against a hang; the probe ends at once when all is well.
    const bool ended = probe.waitForFinished(30000);
    if (!ended) {
        probe.kill();
        probe.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program did not end after Close";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(playing)) << "the play never began";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("vornic.INI"))));
}

} // namespace
