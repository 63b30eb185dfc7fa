// SPDX-License-Identifier: MIT
#include "settings/TIniFile.h"
#include "tests/QtPrinters.h"
#include "tests/reliability/Generation.h"
#include "tests/reliability/Layout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ConcurrentSaves : public ::testing::TestWithParam<Layout>
{
};

// Two programs closing at the same moment: each save holds the file locked
// from reading the old content to its last byte, so the file is always one
// save's whole content, and the last save's.
TEST_P(ConcurrentSaves, LeaveOneWholeContent)
{
    constexpr int Rounds = 15;
    constexpr int Saves = 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vornic.INI"));
    const QString twin = dir.filePath(QStringLiteral("twin.INI"));
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(twin);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(generationFile(1));
        }
        if (GetParam().hardLink) {
            ASSERT_EQ(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()),
                0);
        }

        // Each its own range of generations.
        const qint32 bases[2] = {100000 + round * 1000, 200000 + round * 1000};
        std::unique_ptr<QProcess> savers[2];
        for (int i = 0; i < 2; ++i) {
            savers[i] = std::make_unique<QProcess>();
            savers[i]->start(QStringLiteral(VORNIC_SETTINGS_SAVER),
                             {path, QString::number(bases[i]), QString::number(Saves)});
        }
        // A program starting meanwhile reads one save's keys, never half
        // of a rewrite.
        std::vector<QByteArray> names;
        for (const auto& [key, value] : generationKeys(0))
            names.push_back(key);
        int reads = 0;
        while (savers[0]->state() != QProcess::NotRunning ||
               savers[1]->state() != QProcess::NotRunning) {
            const auto values = TIniFile(path).ReadStrings("SETTINGS", names);
            const qint32 g = values[0] ? values[0]->toInt() : -1;
            const auto keys = generationKeys(g);
            for (size_t k = 0; k < keys.size(); ++k)
                ASSERT_EQ(values[k], keys[k].second.left(TIniFile::MaxValueLength))
                    << names[k].constData();
            ++reads;
            for (auto& saver : savers)
                saver->waitForFinished(1);
        }
        EXPECT_GT(reads, 0);
        for (auto& saver : savers) {
            if (saver->state() != QProcess::NotRunning) {
                ASSERT_TRUE(saver->waitForFinished(60000));
            }
            EXPECT_EQ(saver->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().constData();
        }

        const QByteArray content = readAll(path);
        const qint32 g = TIniFile(path).ReadInteger("SETTINGS", "WINDOW TOP", -1);
        EXPECT_TRUE(g == bases[0] + Saves || g == bases[1] + Saves) << g;
        EXPECT_EQ(content, generationFile(g));
        if (GetParam().hardLink) {
            EXPECT_EQ(readAll(twin), content);
        }
        const QStringList expected =
            GetParam().hardLink
                ? QStringList{QStringLiteral("twin.INI"), QStringLiteral("vornic.INI")}
                : QStringList{QStringLiteral("vornic.INI")};
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            expected);
    }
}

// How many of this process's descriptors have the file at `path` open.
int openCount(const QByteArray& path)
{
    struct stat named;
    if (::stat(path.constData(), &named) != 0)
        return 0;
    int count = 0;
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st;
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 &&
            st.st_dev == named.st_dev && st.st_ino == named.st_ino)
            ++count;
    }
    return count;
}

// A program starting while a save replaces the file waits for the save and
// reads the file it left, not the one it opened before the rename.
TEST(ConcurrentRead, AReadStartedDuringASaveSeesIt)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("vornic.INI")));
    const QByteArray temporary = QFile::encodeName(dir.filePath(QStringLiteral(".vornic.tmp")));
    {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generationFile(1));
    }
    // The save: the old file locked, the new content renamed over it.
    const int saving = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(saving, 0);
    ASSERT_EQ(::flock(saving, LOCK_EX), 0);

    qint32 read = -1;
    std::thread reader([&] { read = TIniFile(path).ReadInteger("SETTINGS", "WINDOW TOP", -1); });
    // Once the reader has the old file open.
    while (openCount(path) < 2)
        std::this_thread::yield();
    {
        QFile file(QFile::decodeName(temporary));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generationFile(2));
    }
    EXPECT_EQ(::rename(temporary.constData(), path.constData()), 0);
    ::close(saving);
    reader.join();
    EXPECT_EQ(read, 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConcurrentSaves,
                         ::testing::Values(Layout{"Replaced", false}, Layout{"InPlace", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
