// SPDX-License-Identifier: MIT
#include "settings/FileLock.h"
#include "settings/TIniFile.h"
#include "tests/QtPrinters.h"
#include "tests/reliability/Generation.h"
#include "tests/reliability/Layout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// A section after the settings, so each save in place rewrites megabytes
// and saves without exclusion would mix.
QByteArray padding()
{
    QByteArray lines = "[PADDING]\r\n";
    for (int i = 0; lines.size() < 2 * 1024 * 1024; ++i)
        lines += "LINE " + QByteArray::number(i) + '=' + QByteArray(200, 'p') + "\r\n";
    return lines;
}

QByteArray wholeFile(qint32 generation)
{
    static const QByteArray pad = padding();
    return generationFile(generation) + pad;
}

struct SaverRun
{
    QTemporaryDir dir;
    QString path;
    std::vector<std::unique_ptr<QProcess>> savers;
};

// Five programs rewriting a hard-linked file in place at once, each with
// its own range of generations, on storage whose lock calls fail.
void saveTogether(SaverRun& run, int saves, const QString& locks)
{
    run.path = run.dir.filePath(QStringLiteral("vornic.INI"));
    {
        QFile file(run.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wholeFile(1));
    }
    ASSERT_EQ(::link(QFile::encodeName(run.path).constData(),
                     QFile::encodeName(run.dir.filePath(QStringLiteral("twin.INI"))).constData()),
              0);
    for (int i = 0; i < 5; ++i) {
        run.savers.push_back(std::make_unique<QProcess>());
        run.savers.back()->start(
            QStringLiteral(VORNIC_SETTINGS_SAVER),
            {run.path, QString::number(100000 * (i + 1)), QString::number(saves), locks});
    }
    for (auto& saver : run.savers) {
        ASSERT_TRUE(saver->waitForFinished(120000));
        EXPECT_EQ(saver->exitStatus(), QProcess::NormalExit);
    }
}

TEST(LocklessSaves, ALockFileKeepsEveryResultOneWholeContent)
{
    constexpr int Saves = 6;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        SaverRun run;
        saveTogether(run, Saves, QStringLiteral("no-locks"));
        for (auto& saver : run.savers)
            EXPECT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().constData();
        const qint32 g = TIniFile(run.path).ReadInteger("SETTINGS", "WINDOW TOP", -1);
        EXPECT_EQ(g % 100000, Saves) << g;
        EXPECT_EQ(readAll(run.path), wholeFile(g));
        EXPECT_EQ(
            QDir(run.dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{QStringLiteral("twin.INI"), QStringLiteral("vornic.INI")}));
    }
}

// With no way of exclusion at all each rewrite in place is refused, as the
// error box would say, and the file stays as it was.
TEST(LocklessSaves, WithoutAnyExclusionEverySaveInPlaceFailsAndNothingIsWritten)
{
    SaverRun run;
    saveTogether(run, 3, QStringLiteral("no-exclusion"));
    for (auto& saver : run.savers) {
        EXPECT_EQ(saver->exitCode(), 1);
        EXPECT_TRUE(saver->readAllStandardError().contains("Unable to write to"));
        EXPECT_TRUE(saver->readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(readAll(run.path), wholeFile(1));
}

// A program killed while it holds the lock file leaves it behind; the next
// save takes it over, since its owner has ended.
TEST(LocklessSaves, ALockFileOfAKilledProgramIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vornic.INI"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wholeFile(1));
    }
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("twin.INI"))).constData()),
              0);
    const QString lockFile = dir.filePath(QStringLiteral(".vornic.INI.lock"));
    FileLock::SetFaultForTesting([](FileLock::Call call) {
        return call == FileLock::Call::Flock || call == FileLock::Call::RecordLock ? ENOLCK : 0;
    });
    int leftBehind = 0;
    constexpr int Kills = 20;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess saver;
        saver.start(QStringLiteral(VORNIC_SETTINGS_SAVER),
                    {path, QString::number(100000 * (kill + 1)), QStringLiteral("-1"),
                     QStringLiteral("no-locks")});
        // Killed in the middle of its saves, once a few have been made.
        while (saver.bytesAvailable() < 30 && saver.state() == QProcess::Running)
            saver.waitForReadyRead(1000);
        ::usleep(useconds_t(1000 * (kill % 5)));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(5000));
        leftBehind += QFile::exists(lockFile) ? 1 : 0;

        TIniFile ini(path);
        ini.WriteString("SETTINGS", "START TIME", QByteArray::number(kill));
        EXPECT_NO_THROW(ini.UpdateFile());
        EXPECT_FALSE(QFile::exists(lockFile));
    }
    FileLock::SetFaultForTesting({});
    std::printf("lock files left by a kill: %d of %d\n", leftBehind, Kills);
}

} // namespace
