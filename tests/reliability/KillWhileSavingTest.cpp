// SPDX-License-Identifier: MIT
#include "settings/TIniFile.h"
#include "tests/QtPrinters.h"
#include "tests/reliability/Generation.h"
#include "tests/reliability/Layout.h"
#include "tests/settings/TestFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>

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

// Replaced or rewritten in place, the file is always the old or the new
// whole content: in place, the next reader puts back what a kill cut short.
TEST_P(KillWhileSaving, TheKeysAreAlwaysTheOldOrTheNewSaves)
{
    const bool inPlace = GetParam().hardLink || GetParam().closedFolder;
    const QByteArray padding =
        GetParam().padding ? "; " + QByteArray(GetParam().padding, 'p') + "\r\n" : QByteArray();
    // A kill may fall anywhere in a save: the larger file's take longer.
    const int window = GetParam().padding ? 20000 : 5000;
    const quint32 seed = killSeed();
    std::printf("kill seed: %u (replay with VORNIC_KILL_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "VORNIC_KILL_SEED=" << seed);
    QRandomGenerator random(seed);
    // The savers inherit it.
    const StateHome state;
    QTemporaryDir tree;
    const QString folder =
        GetParam().closedFolder ? tree.filePath(QStringLiteral("sub")) : tree.path();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir dir(folder);
    const QString path = dir.filePath(QStringLiteral("vornic.INI"));
    const QString twin = dir.filePath(QStringLiteral("twin.INI"));
    // Journals that a kill left, beside the file or in the state folder.
    const auto journals = [&] {
        return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden) +
               QDir(state.folder()).entryList({QStringLiteral("*.journal")}, QDir::Files);
    };
    qint32 last = 0;
    int hot = 0;  // kills that left a journal
    int torn = 0; // of those, with the file neither the old nor the new content
    if (inPlace) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generationFile(0) + padding);
        file.close();
    }
    if (GetParam().hardLink) {
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()),
                  0);
    }
    std::optional<ClosedFolder> closed;
    if (GetParam().closedFolder) {
        closed.emplace(folder);
        if (!closed->closed())
            GTEST_SKIP() << "this file system cannot close a folder";
    }
    for (int kill = 0; kill < 200; ++kill) {
        QProcess saver;
        saver.start(QStringLiteral(VORNIC_SETTINGS_SAVER), {path, QString::number(last)});
        ASSERT_TRUE(saver.waitForStarted(10000));
        // Let it commit at least once, then kill it at a random moment,
        // which may fall inside a later save.
        ASSERT_TRUE(saver.waitForReadyRead(10000));
        const int micros = int(random.bounded(window));
        const QDeadlineTimer until{std::chrono::microseconds(micros)};
        while (!until.hasExpired()) {
        }
        ::kill(pid_t(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(10000));
        const QList<QByteArray> committed = saver.readAllStandardOutput().split('\n');

        // At least the last reported commit is on disk; at most the one after it.
        qint32 reported = last;
        for (const QByteArray& line : committed) {
            if (!line.isEmpty())
                reported = line.toInt();
        }
        // What the kill left before a reader put anything back.
        if (!journals().isEmpty()) {
            ++hot;
            if (readAll(path) != generationFile(reported + 1) + padding &&
                readAll(path) != generationFile(reported) + padding)
                ++torn;
        }
        const qint32 g = generationOf(path);
        ASSERT_GE(g, 0) << "torn file after kill " << kill;
        EXPECT_GE(g, reported) << kill;
        EXPECT_LE(g, reported + 1) << kill;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content == generationFile(g) + padding)
            << "kill " << kill << ": " << content.size() << " bytes";
        last = g;
    }
    // A kill inside a save may leave its temporary; the next save clears
    // them all away.
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot) +
               QDir(state.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    const qsizetype left = entries().size() - 1;
    {
        TIniFile ini(path);
        ini.WriteString("SETTINGS", "START TIME", "1");
        ini.UpdateFile();
    }
    QStringList expected = {QStringLiteral("vornic.INI")};
    if (GetParam().hardLink)
        expected.prepend(QStringLiteral("twin.INI"));
    EXPECT_EQ(entries(), expected);
    std::printf("%s: kills survived: 200, last generation: %d, temporaries and journals left "
                "before the next save: %lld, kills that left a journal: %d, of them with the "
                "file torn until the next reader: %d\n",
                GetParam().name, last, static_cast<long long>(left - (GetParam().hardLink ? 1 : 0)),
                hot, torn);
}

INSTANTIATE_TEST_SUITE_P(Paths, KillWhileSaving,
                         ::testing::Values(Layout{"Replaced", false}, Layout{"InPlace", true},
                                           Layout{"InPlaceLarge", true, 8 << 20},
                                           Layout{"InPlaceClosedFolder", false, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
