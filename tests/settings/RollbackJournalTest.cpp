// SPDX-License-Identifier: MIT
#include "settings/RollbackJournal.h"
#include "settings/EIniFileException.h"
#include "settings/SafeFileWriter.h"
#include "settings/TIniFile.h"

#include "IniTestFiles.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Step = SafeFileWriter::Step;

// Byte for byte; a failure shows the start of each and their lengths.
::testing::AssertionResult sameBytes(const char* actualText, const char* expectedText,
                                     const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto shown = [](const QByteArray& bytes) {
        return printable(bytes.left(60)) + " (" + std::to_string(bytes.size()) + " bytes)";
    };
    return ::testing::AssertionFailure() << actualText << " is " << shown(actual) << ", "
                                         << expectedText << " is " << shown(expected);
}

quint64 checksumOf(const QByteArray& bytes)
{
    RollbackJournal::Checksum sum;
    sum.add(bytes.constData(), bytes.size());
    return sum.value();
}

TEST(JournalChecksum, IsXxh64AndTheSameInAnyPieces)
{
    EXPECT_EQ(checksumOf(""), 0xef46db3751d8e999ULL);
    EXPECT_EQ(checksumOf("a"), 0xd24ec4f1a98c6e5bULL);
    EXPECT_EQ(checksumOf("abc"), 0x44bc2cf5ad770999ULL);
    const QByteArray text = "Nobody inspects the spammish repetition";
    EXPECT_EQ(checksumOf(text), 0xfbcea83c8a378bf1ULL);
    QByteArray bytes;
    for (int i = 0; i < 200; ++i)
        bytes += char(i * 7);
    const quint64 whole = checksumOf(bytes);
    for (qsizetype cut = 0; cut <= bytes.size(); cut += 13) {
        RollbackJournal::Checksum sum;
        sum.add(bytes.constData(), cut);
        sum.add(bytes.constData() + cut, 1 < bytes.size() - cut ? 1 : 0);
        const qsizetype rest = cut + 1 < bytes.size() ? cut + 1 : bytes.size();
        sum.add(bytes.constData() + rest, bytes.size() - rest);
        EXPECT_EQ(sum.value(), whole) << cut;
    }
}

const QByteArray Head = "; mine\r\n[S]\r\nK=";
const QByteArray Tail = "\r\n[T]\r\nX=1\r\n; " + QByteArray(300000, 't') + "\r\n";
// The content most cases save over, and its value.
const QByteArray OldValue(2000, 'o');
const QByteArray OldContent = Head + OldValue + Tail;

// Where the save lands: beside a hard-linked file, or, for a writable file
// in a folder that takes no new file, in the state folder.
enum class Where { Beside, StateFolder };

class JournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
        m_file = m_dir.filePath(QStringLiteral("sub/vornic.INI"));
    }

    // The file with its old content, laid out for a save in place.
    void prepare(Where where, const QByteArray& old)
    {
        QFile::remove(twin());
        writeBytes(m_file, old);
        if (where == Where::Beside) {
            ASSERT_EQ(::link(QFile::encodeName(m_file).constData(),
                             QFile::encodeName(twin()).constData()),
                      0);
        }
    }

    QString twin() const { return m_dir.filePath(QStringLiteral("twin.INI")); }
    QString besideJournal() const
    {
        return m_dir.filePath(QStringLiteral("sub/.vornic.INI.journal"));
    }

    QString stateJournal() const
    {
        struct stat st
        {
        };
        ::stat(QFile::encodeName(m_file).constData(), &st);
        return m_state.folder() + QLatin1Char('/') + QString::number(quint64(st.st_dev), 16) +
               QLatin1Char('-') + QString::number(quint64(st.st_ino), 16) +
               QStringLiteral(".journal");
    }

    // Every journal and journal temporary there is.
    QStringList journals() const
    {
        QStringList found;
        for (const QString& folder : {m_dir.filePath(QStringLiteral("sub")), m_state.folder()}) {
            for (const QString& name :
                 QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (name.contains(QStringLiteral("journal")))
                    found << name;
            }
        }
        return found;
    }

    static void save(const QString& file, const QByteArray& value)
    {
        TIniFile ini(file);
        ini.WriteString("S", "K", value);
        ini.UpdateFile();
    }

    static QByteArray readValue(const QString& file)
    {
        return TIniFile(file).ReadString("S", "K", "missing");
    }

    // A read puts the old content back whole, and no journal stays.
    void expectReadPutsTheOldContentBack() const
    {
        EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), OldValue);
        EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), OldContent);
        EXPECT_EQ(journals(), QStringList());
    }

    // A save in a child that dies at the step, as a kill there would leave
    // things; false when the save never came to the step.
    static bool saveKilledAt(const QString& file, const QByteArray& value, Step step)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            SafeFileWriter::SetFaultForTesting([step](Step at) {
                if (at == step)
                    ::_exit(0);
                return 0;
            });
            try {
                save(file, value);
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    const StateHome m_state;
    QTemporaryDir m_dir;
    QString m_file;
};

struct KillCase
{
    const char* name;
    Step step;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

const KillCase killCases[] = {
    {"Stage", Step::Stage},
    {"Journal", Step::Journal},
    {"JournalWrite", Step::JournalWrite},
    {"JournalSync", Step::JournalSync},
    {"Reserve", Step::Reserve},
    {"WritePart", Step::WritePart},
    {"Write", Step::Write},
    {"Truncate", Step::Truncate},
    {"Sync", Step::Sync},
    {"JournalRemove", Step::JournalRemove},
};

class JournalKillTest : public JournalTest, public ::testing::WithParamInterface<KillCase>
{
};

// Whatever step a kill cuts, the next reader gets the whole old content,
// byte for byte, and the next save the whole new one with nothing left over.
TEST_P(JournalKillTest, NextReaderSeesTheWholeOldContent)
{
    const KillCase& c = GetParam();
    for (const Where where : {Where::Beside, Where::StateFolder}) {
        for (const qsizetype length : {qsizetype(9000), qsizetype(10)}) {
            SCOPED_TRACE(testing::Message() << (where == Where::Beside ? "beside" : "state folder")
                                            << ", new length " << length);
            prepare(where, OldContent);
            std::optional<ClosedFolder> closed;
            if (where == Where::StateFolder) {
                closed.emplace(m_dir.filePath(QStringLiteral("sub")));
                if (!closed->closed())
                    GTEST_SKIP() << "this file system cannot close a folder";
            }
            const QByteArray value(length, 'n');
            const bool reached = saveKilledAt(m_file, value, c.step);
            if (!reached) {
                // Only cutting to a shorter length has that step.
                EXPECT_EQ(c.step, Step::Truncate);
                EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + value + Tail);
                continue;
            }
            EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), OldValue);
            EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), OldContent);
            // A temporary of a journal cut while written is all that stays.
            for (const QString& name : journals())
                EXPECT_TRUE(name.endsWith(QStringLiteral(".journal.tmp"))) << name.toStdString();

            save(m_file, value);
            EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + value + Tail);
            EXPECT_EQ(journals(), QStringList());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, JournalKillTest, ::testing::ValuesIn(killCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FaultsAt
{
public:
    explicit FaultsAt(std::function<int(Step)> fault)
    {
        SafeFileWriter::SetFaultForTesting(std::move(fault));
    }
    ~FaultsAt() { SafeFileWriter::SetFaultForTesting({}); }
    FaultsAt(const FaultsAt&) = delete;
    FaultsAt& operator=(const FaultsAt&) = delete;
};

// A disk that fails for good part-way through the overwrite fails the
// putting back too: the save reports it, the journal stays, and the next
// reader gets the old content from it.
TEST_F(JournalTest, WriteThatFailsForGoodIsPutRightByTheNextReader)
{
    for (const Step failing : {Step::WritePart, Step::Write, Step::Sync}) {
        for (const qsizetype length : {qsizetype(3000), qsizetype(9000), qsizetype(10)}) {
            SCOPED_TRACE(testing::Message() << "step " << int(failing) << ", length " << length);
            prepare(Where::Beside, OldContent);
            {
                const FaultsAt fault(
                    [failing](Step at) { return at == failing || at == Step::RollBack ? EIO : 0; });
                EXPECT_THROW(save(m_file, QByteArray(length, 'n')), EIniFileException);
            }
            EXPECT_EQ(journals(), QStringList(QStringLiteral(".vornic.INI.journal")));
            expectReadPutsTheOldContentBack();
        }
    }
}

// A save that meets a hot journal it cannot apply writes nothing and says so.
TEST_F(JournalTest, SaveThatCannotPutTheOldContentBackFails)
{
    const QByteArray old = Head + "old" + Tail;
    prepare(Where::Beside, old);
    ASSERT_TRUE(saveKilledAt(m_file, "new", Step::Sync));
    {
        const FaultsAt fault([](Step at) { return at == Step::RollBack ? EIO : 0; });
        EXPECT_THROW(save(m_file, "newer"), EIniFileException);
    }
    save(m_file, "newer");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + "newer" + Tail);
    EXPECT_EQ(journals(), QStringList());
}

// The journal as a kill left it, for the cases that spoil it.
struct Hot
{
    QByteArray torn;    // the file's bytes
    QByteArray journal; // the journal's
};

QByteArray withHeaderChecksum(QByteArray journal)
{
    RollbackJournal::Checksum sum;
    sum.add(journal.constData(), 72);
    qToLittleEndian<quint64>(sum.value(), journal.data() + 72);
    return journal;
}

QByteArray with64(QByteArray journal, int at, quint64 value, bool fixChecksum = true)
{
    qToLittleEndian<quint64>(value, journal.data() + at);
    return fixChecksum ? withHeaderChecksum(journal) : journal;
}

quint64 read64(const QByteArray& journal, int at)
{
    return qFromLittleEndian<quint64>(journal.constData() + at);
}

struct SpoiledCase
{
    const char* name;
    std::function<QByteArray(const QByteArray&)> spoil;
    // What happened to the file since, if anything.
    QByteArray appended = {};
};

void PrintTo(const SpoiledCase& c, std::ostream* os)
{
    *os << c.name;
}

const SpoiledCase spoiledCases[] = {
    {"OtherInode", [](const QByteArray& j) { return with64(j, 24, read64(j, 24) + 1); }},
    {"OtherDevice", [](const QByteArray& j) { return with64(j, 16, read64(j, 16) ^ 1); }},
    {"OldBytesChanged",
     [](const QByteArray& j) {
         QByteArray out = j;
         out[out.size() - 5] = char(out[out.size() - 5] ^ 0x20);
         return out;
     }},
    {"HeaderChanged", [](const QByteArray& j) { return with64(j, 32, read64(j, 32) + 1, false); }},
    {"Truncated", [](const QByteArray& j) { return j.left(j.size() - 1); }},
    {"LongerThanItsRange", [](const QByteArray& j) { return QByteArray(j).append('x'); }},
    {"OnlyTheHeader", [](const QByteArray& j) { return j.left(80); }},
    {"Empty", [](const QByteArray&) { return QByteArray(); }},
    {"WrongMagic",
     [](const QByteArray& j) {
         QByteArray out = j;
         out[0] = 'X';
         return withHeaderChecksum(out);
     }},
    {"OlderFormat",
     [](const QByteArray& j) {
         QByteArray out = j;
         out[8] = 0;
         return withHeaderChecksum(out);
     }},
    // Longer than both sizes the save knew.
    {"FileGrewSince", [](const QByteArray& j) { return j; },
     "; added by hand " + QByteArray(3000, 'h') + "\r\n"},
};

class SpoiledJournalTest : public JournalTest, public ::testing::WithParamInterface<SpoiledCase>
{
protected:
    // A save killed after its overwrite: the file holds the new bytes and the
    // journal the old ones.
    Hot hot()
    {
        prepare(Where::Beside, OldContent);
        EXPECT_TRUE(saveKilledAt(m_file, QByteArray(10, 'n'), Step::Sync));
        return {readBytes(m_file), readBytes(besideJournal())};
    }
};

// A journal that does not belong to the file as it is, or is not whole, is
// never applied and stays as it is; saves go on around it.
TEST_P(SpoiledJournalTest, IsLeftAloneAndNeverApplied)
{
    const SpoiledCase& c = GetParam();
    const Hot was = hot();
    ASSERT_EQ(was.torn, Head + QByteArray(10, 'n') + Tail);
    const QByteArray spoiled = c.spoil(was.journal);
    ASSERT_TRUE(spoiled != was.journal || !c.appended.isEmpty());
    writeBytes(besideJournal(), spoiled);
    writeBytes(m_file, was.torn + c.appended);

    EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), QByteArray(10, 'n'));
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), was.torn + c.appended);
    save(m_file, "newer");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + "newer" + Tail + c.appended);
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(besideJournal()), spoiled);
    EXPECT_EQ(journals(), QStringList(QStringLiteral(".vornic.INI.journal")));
}

INSTANTIATE_TEST_SUITE_P(Journals, SpoiledJournalTest, ::testing::ValuesIn(spoiledCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The journal of one file does not touch another: not the file that now
// stands at its name, nor another file whose journal name it is given.
TEST_F(JournalTest, JournalOfAnotherFileIsNeverApplied)
{
    prepare(Where::Beside, OldContent);
    ASSERT_TRUE(saveKilledAt(m_file, "new", Step::Sync));
    const QByteArray journal = readBytes(besideJournal());

    // Another file at the same name, as an editor's save leaves it.
    const QByteArray edited = Head + "edited" + Tail;
    const QString other = m_dir.filePath(QStringLiteral("sub/edited"));
    writeBytes(other, edited);
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QFile::rename(other, m_file));
    EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), "edited");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), edited);
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(besideJournal()), journal);

    // The journal put where another file's journal would stand.
    const QString second = m_dir.filePath(QStringLiteral("sub/second.INI"));
    const QByteArray secondBytes = Head + "second" + Tail;
    writeBytes(second, secondBytes);
    const QString secondJournal = m_dir.filePath(QStringLiteral("sub/.second.INI.journal"));
    writeBytes(secondJournal, journal);
    EXPECT_PRED_FORMAT2(sameBytes, readValue(second), "second");
    save(second, "2");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(second), Head + "2" + Tail);
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(secondJournal), journal);
}

// A journal at the file's name in the state folder is applied like one
// beside it.
TEST_F(JournalTest, HotJournalInTheStateFolderIsRolledBack)
{
    prepare(Where::Beside, OldContent);
    ASSERT_TRUE(saveKilledAt(m_file, "new", Step::Sync));
    ASSERT_TRUE(QDir().mkpath(m_state.folder()));
    ASSERT_TRUE(QFile::rename(besideJournal(), stateJournal()));
    expectReadPutsTheOldContentBack();
}

// When the place beside the file is taken by a journal that is not its own,
// the save's journal goes to the state folder; where neither place takes
// one, the file is not touched and the save says so.
TEST_F(JournalTest, SaveWithoutAPlaceForItsJournalWritesNothing)
{
    const QByteArray old = Head + "old" + Tail;
    prepare(Where::Beside, old);
    writeBytes(besideJournal(), "not a journal");
    {
        const FaultsAt fault([](Step at) { return at == Step::Journal ? EACCES : 0; });
        EXPECT_THROW(save(m_file, "new"), EIniFileException);
    }
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), old);
    save(m_file, "new");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + "new" + Tail);
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(besideJournal()), "not a journal");
}

// A reader that may not put the old content back reads it through the
// journal, which waits for the next access that can.
TEST_F(JournalTest, ReaderThatCannotRollBackReadsTheOldContent)
{
    prepare(Where::Beside, OldContent);
    ASSERT_TRUE(saveKilledAt(m_file, "new", Step::Sync));
    const QByteArray torn = readBytes(m_file);
    {
        const FaultsAt fault([](Step at) { return at == Step::RollBack ? EIO : 0; });
        EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), OldValue);
    }
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), torn);
    {
        // Another reader that keeps its shared lock: no exclusive one in the
        // read's short wait.
        const int other = ::open(QFile::encodeName(m_file).constData(), O_RDONLY);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_SH), 0);
        EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), OldValue);
        ::close(other);
    }
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), torn);
    if (::geteuid() != 0) {
        // A file this user may read but not write.
        ASSERT_EQ(::chmod(QFile::encodeName(m_file).constData(), 0444), 0);
        EXPECT_PRED_FORMAT2(sameBytes, readValue(m_file), OldValue);
        EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), torn);
        ASSERT_EQ(::chmod(QFile::encodeName(m_file).constData(), 0644), 0);
    }
    EXPECT_EQ(journals(), QStringList(QStringLiteral(".vornic.INI.journal")));
    expectReadPutsTheOldContentBack();
}

// Staging a large new content: a place that fills up while it is written
// hands over to the next one.
TEST_F(JournalTest, StagingMovesOnWhenItsPlaceFillsUp)
{
    const QByteArray tail =
        "\r\n; " + QByteArray(SafeFileWriter::InMemoryLimit + 100, 'p') + "\r\n";
    // Two of the places (TMPDIR is not set here) fail, the third takes it.
    for (const int failures : {1, 2}) {
        SCOPED_TRACE(failures);
        prepare(Where::Beside, Head + "old" + tail);
        int calls = 0;
        {
            const FaultsAt fault(
                [&](Step at) { return at == Step::StageWrite && calls++ < failures ? ENOSPC : 0; });
            save(m_file, "new");
        }
        EXPECT_GT(calls, failures);
        EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + "new" + tail);
    }
    // Every place full: the save fails and the file stands.
    prepare(Where::Beside, Head + "old" + tail);
    {
        const FaultsAt fault([](Step at) { return at == Step::StageWrite ? ENOSPC : 0; });
        EXPECT_THROW(save(m_file, "new"), EIniFileException);
    }
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + "old" + tail);
}

TEST_F(JournalTest, StagingOnAFullTemporaryFolderGoesElsewhere)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("tmp")));
    const FullTmpfs disk(m_dir.filePath(QStringLiteral("tmp")));
    if (!disk.mounted())
        GTEST_SKIP() << "needs root and a tmpfs mount";
    disk.fill();
    const QByteArray tail =
        "\r\n; " + QByteArray(3 * SafeFileWriter::InMemoryLimit / 2, 'p') + "\r\n";
    prepare(Where::Beside, Head + "old" + tail);
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
    EXPECT_NO_THROW(save(m_file, "new"));
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(m_file), Head + "new" + tail);
}

// A path whose temporary's full name would pass PATH_MAX still saves,
// replaced and in place.
TEST_F(JournalTest, PathNearPathMaxSaves)
{
    QString folder = m_dir.path();
    const qsizetype target = 4084;
    const QString name = QStringLiteral("/vornic.INI");
    for (qsizetype left = target - name.size() - folder.size(); left > 0;) {
        // Each step "/" and a name of at least one character.
        qsizetype take = std::min<qsizetype>(left, 201);
        if (left - take == 1)
            --take;
        folder += QLatin1Char('/') + QString(take - 1, QLatin1Char('d'));
        ASSERT_TRUE(QDir().mkdir(folder)) << folder.size();
        left -= take;
    }
    const QString file = folder + name;
    ASSERT_EQ(QFile::encodeName(file).size(), target);
    save(file, "first");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(file), "[S]\r\nK=first\r\n");
    save(file, "second");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(file), "[S]\r\nK=second\r\n");
    const QString link = folder + QStringLiteral("/t");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    save(file, "third");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(link), "[S]\r\nK=third\r\n");
    // A journal there is found by the next reader.
    ASSERT_TRUE(saveKilledAt(file, "fourth", Step::Sync));
    EXPECT_EQ(readValue(file), "third");
    EXPECT_PRED_FORMAT2(sameBytes, readBytes(link), "[S]\r\nK=third\r\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("t"), QStringLiteral("vornic.INI")}));
}

} // namespace
