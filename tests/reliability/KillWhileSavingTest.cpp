#include "settings/TIniFile.h"
#include "tests/QtPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// The generation whose complete content the file holds, or -1 when the
// keys do not all belong to one generation.
qint32 generationOf(const QString& path)
{
    TIniFile ini(path);
    const qint32 g = ini.ReadInteger("SETTINGS", "WINDOW TOP", -1);
    if (g < 0)
        return -1;
    const QByteArray flag = g % 2 ? "YES" : "NO";
    const bool whole =
        ini.ReadInteger("SETTINGS", "WINDOW LEFT", -2) == g &&
        ini.ReadString("SETTINGS", "START RUNNING", "") == flag &&
        ini.ReadString("SETTINGS", "START MINIMIZED", "") == flag &&
        ini.ReadString("SETTINGS", "COUNT DOWN", "") == flag &&
        ini.ReadString("SETTINGS", "CLOCK MODE", "") == flag &&
        ini.ReadString("SETTINGS", "START TIME", "") == QByteArray::number(g) &&
        ini.ReadString("SETTINGS", "USE WAV FILE", "") == flag &&
        ini.ReadString("SETTINGS", "WAV FILE", "") ==
            "/gen-" + QByteArray::number(g) + '-' +
                QByteArray(1500 + g % 500, 'x')
                    .left(TIniFile::MaxValueLength - 6 - QByteArray::number(g).size());
    return whole ? g : -1;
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

TEST(KillWhileSaving, TheFileIsAlwaysTheOldOrTheNewCompleteContent)
{
    const quint32 seed = killSeed();
    std::printf("kill seed: %u (replay with VORNIC_KILL_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "VORNIC_KILL_SEED=" << seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vornic.INI"));
    qint32 last = 0;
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
    EXPECT_EQ(entries(), QStringList(QStringLiteral("vornic.INI")));
    std::printf("kills survived: 200, last generation: %d, temporaries left before the "
                "next save: %lld\n",
                last, static_cast<long long>(left));
}

} // namespace
