// SPDX-License-Identifier: MIT
#include "settings/TIniFile.h"
#include "tests/QtPrinters.h"
#include "tests/reliability/Generation.h"
#include "tests/reliability/Layout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

// The generation whose keys the file holds, or -1 when the keys do not all
// belong to one generation.
qint32 generationOf(const QString& path)
{
    TIniFile ini(path);
    const qint32 g = ini.ReadInteger("SETTINGS", "WINDOW TOP", -1);
    if (g < 0)
        return -1;
    for (const auto& [key, value] : generationKeys(g)) {
        if (ini.ReadString("SETTINGS", key, "") != value.left(TIniFile::MaxValueLength))
            return -1;
    }
    return g;
}

// The kill moments come from a seeded generator; VORNIC_KILL_SEED replays a
// run's sequence of moments (not its timing, which the machine decides).
quint32 killSeed()
{
    const QByteArray given = qgetenv("VORNIC_KILL_SEED");
    if (given.isEmpty())
        return QRandomGenerator::system()->generate();
    bool ok = false;
    const quint32 seed = given.toUInt(&ok);
    if (!ok)
        ADD_FAILURE() << "VORNIC_KILL_SEED is no unsigned 32-bit number: " << given.constData();
    return seed;
}

class KillWhileSaving : public ::testing::TestWithParam<Layout>
{
};

// Replaced, the file is always the old or the new whole content. In place a
// kill may leave, after the new content, the end of an old longer one; the
// keys are still one save's.
TEST_P(KillWhileSaving, TheKeysAreAlwaysTheOldOrTheNewSaves)
{
    const bool inPlace = GetParam().hardLink;
    const quint32 seed = killSeed();
    std::printf("kill seed: %u (replay with VORNIC_KILL_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "VORNIC_KILL_SEED=" << seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vornic.INI"));
    const QString twin = dir.filePath(QStringLiteral("twin.INI"));
    qint32 last = 0;
    int leftovers = 0;
    if (inPlace) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generationFile(0));
        file.close();
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()),
                  0);
    }
    for (int kill = 0; kill < 200; ++kill) {
        QProcess saver;
        saver.start(QStringLiteral(VORNIC_SETTINGS_SAVER), {path, QString::number(last)});
        ASSERT_TRUE(saver.waitForStarted(10000));
        // Let it commit at least once, then kill it at a random moment,
        // which may fall inside a later save.
        ASSERT_TRUE(saver.waitForReadyRead(10000));
        const int micros = int(random.bounded(5000));
        const QDeadlineTimer until{std::chrono::microseconds(micros)};
        while (!until.hasExpired()) {
        }
        ::kill(pid_t(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(10000));
        const QList<QByteArray> committed = saver.readAllStandardOutput().split('\n');

        const qint32 g = generationOf(path);
        ASSERT_GE(g, 0) << "torn file after kill " << kill;
        // At least the last reported commit is on disk; at most the one after it.
        qint32 reported = last;
        for (const QByteArray& line : committed) {
            if (!line.isEmpty())
                reported = line.toInt();
        }
        EXPECT_GE(g, reported) << kill;
        EXPECT_LE(g, reported + 1) << kill;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        if (!inPlace)
            EXPECT_EQ(content, generationFile(g)) << kill;
        else if (content != generationFile(g))
            ++leftovers;
        last = g;
    }
    // A kill inside a save may leave its temporary; the next save clears
    // them all away.
    const auto entries = [&] {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const qsizetype left = entries().size() - 1;
    {
        TIniFile ini(path);
        ini.WriteString("SETTINGS", "START TIME", "1");
        ini.UpdateFile();
    }
    QStringList expected = {QStringLiteral("vornic.INI")};
    if (inPlace)
        expected.prepend(QStringLiteral("twin.INI"));
    EXPECT_EQ(entries(), expected);
    std::printf("%s: kills survived: 200, last generation: %d, temporaries left before the "
                "next save: %lld, kills that left more than the keys: %d\n",
                GetParam().name, last, static_cast<long long>(left - (inPlace ? 1 : 0)), leftovers);
}

INSTANTIATE_TEST_SUITE_P(Paths, KillWhileSaving,
                         ::testing::Values(Layout{"Replaced", false}, Layout{"InPlace", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
