// SPDX-License-Identifier: MIT
#include "settings/FileLock.h"
#include "settings/EIniFileException.h"
#include "settings/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Call = FileLock::Call;
using Method = FileLock::Method;
using Mode = FileLock::Mode;
using Outcome = FileLock::Outcome;

// The errors the seam gives each call; 0 lets it run.
struct Faults
{
    // Cases fill these by position, so {ENOLCK, ENOLCK, EACCES} refuses flock, the record lock and
    // the lock file beside, and lets the one in the runtime folder run.
    int flock = 0;
    int record = 0;
    int beside = 0;
    int runtime = 0;
};

void injectFaults(const Faults& f)
{
    // The faults are captured by copy, because callers pass temporaries that are gone when the
    // seam is asked later.
    FileLock::SetFaultForTesting([f](Call call) {
        switch (call) {
        case Call::Flock:
            return f.flock;
        case Call::RecordLock:
            return f.record;
        case Call::LockFileBeside:
            return f.beside;
        case Call::LockFileInRuntimeFolder:
            return f.runtime;
        }
        return 0;
    });
}

LockWait waitFor(int ms, std::function<bool()> cancelled = {})
{
    // The deadline starts counting here, so build the wait in the acquire call itself and not
    // ahead of slow set-up.
    return {QDeadlineTimer(ms), std::move(cancelled)};
}

// Gives each test its own INI file and its own runtime folder, so a leftover lock file in either
// place shows up in a listing.
class FileLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_runtime = m_dir.filePath(QStringLiteral("runtime"));
        // The XDG rules want a runtime folder that its owner alone can enter. mkpath leaves the
        // mode to the umask, hence the chmod after it.
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        m_folder = m_dir.filePath(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_path = QFile::encodeName(m_folder + QStringLiteral("/vornic.INI"));
        write(m_content);
    }

    void TearDown() override
    {
        // The seam is static, so a fault left in place would reach the next test in this process.
        FileLock::SetFaultForTesting({});
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        // Descriptors are closed here and not sooner, so a lock taken straight on one of them
        // holds for the whole test body.
        for (int fd : m_fds)
            ::close(fd);
    }

    void write(const QByteArray& content) const
    {
        QFile file(QFile::decodeName(m_path));
        // Truncating keeps the inode, so a hard link to the file and the name built by
        // runtimeLock() both stay valid. A failed assertion leaves this helper but not the test
        // that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray content() const
    {
        QFile file(QFile::decodeName(m_path));
        // A file that cannot be opened reads as empty, which never equals m_content, so a vanished
        // file fails the comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A descriptor of its own, as another program would have.
    int open(int flags = O_RDWR)
    {
        // Every ::open makes a new open file description, and flock locks belong to that. Two
        // results of this method therefore conflict within one process, where a dup() would share
        // the lock.
        const int fd = ::open(m_path.constData(), flags | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        m_fds.push_back(fd);
        return fd;
    }

    QStringList entries(const QString& folder) const
    {
        // Hidden entries count, since the lock file beside the INI file starts with a dot.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QByteArray besideLock() const { return QFile::encodeName(m_folder) + "/.vornic.INI.lock"; }

    QByteArray runtimeLock() const
    {
        struct stat st;
        ::stat(m_path.constData(), &st);
        // The name comes from the device and inode in decimal, not from the path: device 2049 and
        // inode 77 give "vornic/2049-77.lock". The INI file must exist when this is called.
        return QFile::encodeName(m_runtime) + "/vornic/" + QByteArray::number(quint64(st.st_dev)) +
               '-' + QByteArray::number(quint64(st.st_ino)) + ".lock";
    }

    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_folder;
    QByteArray m_path;
    QByteArray m_savedRuntime;
    QByteArray m_content = "[SETTINGS]\r\nSTART TIME=7\r\n";
    std::vector<int> m_fds;
};

// The ways, from what the file system refuses, and that each excludes.
struct WayCase
{
    const char* name;
    Faults faults;
    Method method;
    // Where the lock file lies: 'b'eside, 'r'untime folder, or none.
    char lockFile;
};

// Without this gtest would print the case as raw bytes, pointers included.
void PrintTo(const WayCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileLockWays : public FileLockTest, public ::testing::WithParamInterface<WayCase>
{
};

// Each refused way must hand over to the next in the order flock, record lock, lock file beside,
// lock file in the runtime folder, and the way finally used must really keep others out.
TEST_P(FileLockWays, TakesTheFirstWayTheFileSystemAllowsAndExcludesWithIt)
{
    const WayCase& c = GetParam();
    injectFaults(c.faults);
    FileLock lock = FileLock::acquire(open(), m_path, Mode::Exclusive, waitFor(1000));
    ASSERT_EQ(lock.outcome(), Outcome::Locked);
    EXPECT_EQ(lock.method(), c.method);
    const QByteArray expected = c.lockFile == 'b'   ? besideLock()
                                : c.lockFile == 'r' ? runtimeLock()
                                                    : QByteArray();
    // Flock and record locks have no lock file, so their path must be empty.
    EXPECT_EQ(lock.lockFilePath(), expected);
    if (!expected.isEmpty()) {
        EXPECT_EQ(::access(expected.constData(), F_OK), 0);
    }

    // Another program, reading or writing, waits until the deadline.
    for (Mode mode : {Mode::Exclusive, Mode::Shared}) {
        // A write record lock needs a descriptor open for writing and a read lock one open for
        // reading, so each mode opens the file to match.
        const int other = open(mode == Mode::Shared ? O_RDONLY : O_RDWR);
        // Plain POSIX record locks belong to the process and would not conflict between two of its
        // descriptors. The RecordLock rows thus also check that exclusion holds inside one
        // process.
        EXPECT_EQ(FileLock::acquire(other, m_path, mode, waitFor(50)).outcome(), Outcome::TimedOut);
    }
    lock.release();
    // This lock is a temporary that dies with its statement, and it must take its lock file along
    // or the listings below would show it.
    EXPECT_EQ(FileLock::acquire(open(), m_path, Mode::Exclusive, waitFor(50)).outcome(),
              Outcome::Locked);
    // Released, a lock file goes.
    EXPECT_EQ(entries(m_folder), QStringList{QStringLiteral("vornic.INI")});
    // A folder that was never made also lists as empty, so this holds for the ways that do not use
    // it.
    EXPECT_TRUE(entries(m_runtime + QStringLiteral("/vornic")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FileLockWays,
    ::testing::Values(WayCase{"Flock", {}, Method::Flock, 0},
                      WayCase{"NoFlockENOLCK", {ENOLCK}, Method::RecordLock, 0},
                      WayCase{"NoFlockEOPNOTSUPP", {EOPNOTSUPP}, Method::RecordLock, 0},
                      WayCase{"NoFlockENOSYS", {ENOSYS}, Method::RecordLock, 0},
                      WayCase{"NoLocksENOLCK", {ENOLCK, ENOLCK}, Method::LockFile, 'b'},
                      WayCase{"NoLocksEOPNOTSUPP", {EOPNOTSUPP, ENOSYS}, Method::LockFile, 'b'},
                      WayCase{"ReadOnlyFolder", {ENOLCK, ENOLCK, EACCES}, Method::LockFile, 'r'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLockTest, ShareableWaysLetReadersShare)
{
    // No fault gives flock, and ENOLCK for flock alone gives the record lock.
    for (const Faults& f : {Faults{}, Faults{ENOLCK}}) {
        injectFaults(f);
        // Both locks are named so that the first is still held while the second is taken; they go
        // at the end of the pass, before other faults are set.
        const FileLock first = FileLock::acquire(open(O_RDONLY), m_path, Mode::Shared, waitFor(50));
        const FileLock second =
            FileLock::acquire(open(O_RDONLY), m_path, Mode::Shared, waitFor(50));
        EXPECT_TRUE(first.locked());
        EXPECT_TRUE(second.locked());
    }
}

TEST_F(FileLockTest, NoWayAtAllIsUnavailableAndHoldsNothing)
{
    injectFaults({ENOLCK, ENOLCK, EACCES, EROFS});
    const FileLock lock = FileLock::acquire(open(), m_path, Mode::Exclusive, waitFor(50));
    // Unavailable, not TimedOut: a caller can tell a place that offers no lock from a lock that
    // somebody else holds.
    EXPECT_EQ(lock.outcome(), Outcome::Unavailable);
    EXPECT_EQ(entries(m_folder), QStringList{QStringLiteral("vornic.INI")});
}

// A call interrupted again and again counts against the one deadline.
TEST_F(FileLockTest, InterruptionsForeverEndAtTheDeadline)
{
    // EINTR must not count as a refusal. The ways after the interrupted one have no fault here, so
    // moving on to them would end in Locked instead of TimedOut.
    for (const Faults& f : {Faults{EINTR}, Faults{ENOLCK, EINTR}}) {
        injectFaults(f);
        const FileLock lock = FileLock::acquire(open(), m_path, Mode::Exclusive, waitFor(100));
        EXPECT_EQ(lock.outcome(), Outcome::TimedOut);
    }
}

TEST_F(FileLockTest, CancellationEndsTheWaitButNeverRefusesAFreeLock)
{
    // The lock sits on a descriptor that stays open until TearDown, so the acquire below can never
    // get it.
    ASSERT_EQ(::flock(open(), LOCK_EX), 0);
    int asked = 0;
    // The callback says no twice and yes the third time. The minute-long deadline keeps a time-out
    // from ending the wait first.
    const FileLock waiting = FileLock::acquire(open(), m_path, Mode::Exclusive,
                                               waitFor(60000, [&] { return ++asked == 3; }));
    EXPECT_EQ(waiting.outcome(), Outcome::Cancelled);
    // Exactly three: the wait asks repeatedly and does not ask again after a yes.
    EXPECT_EQ(asked, 3);

    const QString other = m_folder + QStringLiteral("/other.INI");
    QFile(other).open(QIODevice::WriteOnly);
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDWR | O_CLOEXEC);
    m_fds.push_back(fd);
    // Cancelled from the start, yet the lock is free, so the first try has to come before the
    // callback's answer counts.
    EXPECT_TRUE(FileLock::acquire(fd, QFile::encodeName(other), Mode::Exclusive,
                                  waitFor(50, [] { return true; }))
                    .locked());
}

// A lock file's record with one field changed.
QByteArray recordWith(qint64 pid, const QByteArray& start, const QByteArray& field,
                      const QByteArray& value)
{
    QList<QByteArray> lines = FileLock::OwnerRecord(pid, start).split('\n');
    for (QByteArray& line : lines) {
        // The blank after the name keeps "pid" from matching the "pidns" line. Field "host" with
        // value "elsewhere" turns its line into "host elsewhere"; a field that is not there leaves
        // the record as it was.
        if (!field.isEmpty() && line.startsWith(QByteArray(field + ' ')))
            line = field + ' ' + value;
    }
    return lines.join('\n');
}

qint64 endedPid()
{
    // The child leaves through _exit so that it neither flushes the parent's copied output buffers
    // nor runs its exit handlers. waitpid then reaps it, which removes the process from the
    // system's table.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A child that has ended but is not reaped yet, with its start time.
struct Zombie
{
    pid_t pid;
    QByteArray start;
};

// The child is deliberately not reaped: its pid and start time stay visible in /proc, and its
// state alone tells that it has ended.
Zombie zombie()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QByteArray stat;
    // Until it has ended: its state is the field after the name.
    for (;;) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(child));
        if (!file.open(QIODevice::ReadOnly))
            break;
        stat = file.readAll();
        // The name in parentheses may itself hold blanks or a ')', so the split starts two
        // characters after the last one. Index 0 is then field 3 of the line, the state, and index
        // 19 is field 22, the start time.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 19 && fields[0] == "Z")
            return {child, fields[19]};
        ::usleep(1000);
    }
    // Reached when the child's stat file cannot be opened; the failure is recorded and the caller
    // still gets a value.
    ADD_FAILURE() << "no zombie";
    return {child, {}};
}

struct StaleCase
{
    const char* name;
    // A function and not bytes, so that children are forked while the case runs and not when the
    // table is registered.
    std::function<QByteArray()> record;
    bool takenOver;
};

void PrintTo(const StaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class StaleLockFiles : public FileLockTest, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(StaleLockFiles, OnlyAnEndedOwnersIsTakenOver)
{
    injectFaults({ENOLCK, ENOLCK});
    const QByteArray record = GetParam().record();
    {
        // The inner scope closes the file, which flushes the record to it before acquire looks.
        QFile file(QFile::decodeName(besideLock()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record);
    }
    // The empty and garbage rows need this wait to be shorter than StaleUnreadableMs, after which
    // such a file is taken over as well.
    const FileLock lock = FileLock::acquire(open(), m_path, Mode::Exclusive, waitFor(300));
    QFile held(QFile::decodeName(besideLock()));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    if (GetParam().takenOver) {
        EXPECT_EQ(lock.outcome(), Outcome::Locked);
        // After a take-over the file must name this process, so that others can judge the new
        // owner.
        EXPECT_EQ(held.readAll(),
                  FileLock::OwnerRecord(::getpid(), FileLock::StartTimeOf(::getpid())));
    } else {
        EXPECT_EQ(lock.outcome(), Outcome::TimedOut);
        EXPECT_EQ(held.readAll(), record);
    }
    // The ".break" file belongs to the take-over and may not outlast it, whether or not the lock
    // was won.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(besideLock() + ".break")));
}

const qint64 me = ::getpid();
const QByteArray myStart = FileLock::StartTimeOf(me);

// PidReused keeps a live pid but lengthens its start time, say 5000 to 50000, so the recorded
// owner must be gone. For another host or pid namespace the pid says nothing here, so the file
// stays even though that pid has ended locally.
INSTANTIATE_TEST_SUITE_P(
    Owners, StaleLockFiles,
    ::testing::Values(
        StaleCase{"EndedProcess", [] { return FileLock::OwnerRecord(endedPid(), "1"); }, true},
        StaleCase{"EndedButNotReaped",
                  [] {
                      const Zombie z = zombie();
                      return FileLock::OwnerRecord(z.pid, z.start);
                  },
                  true},
        StaleCase{"PidReused", [] { return FileLock::OwnerRecord(me, myStart + "0"); }, true},
        StaleCase{"EarlierBoot", [] { return recordWith(endedPid(), "1", "boot", "other"); }, true},
        StaleCase{"LiveOwner", [] { return FileLock::OwnerRecord(me, myStart); }, false},
        StaleCase{"OtherHost", [] { return recordWith(endedPid(), "1", "host", "elsewhere"); },
                  false},
        StaleCase{"OtherPidNamespace",
                  [] { return recordWith(endedPid(), "1", "pidns", "pid:[1]"); }, false},
        StaleCase{"NotYetWritten", [] { return QByteArray(); }, false},
        StaleCase{"Garbage", [] { return QByteArray("vornic-lock 1\npid x\n"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLockTest, ALockFileThatStaysUnreadableIsTakenOverInTime)
{
    injectFaults({ENOLCK, ENOLCK});
    QFile(QFile::decodeName(besideLock())).open(QIODevice::WriteOnly);
    const FileLock lock = FileLock::acquire(open(), m_path, Mode::Exclusive,
                                            waitFor(FileLock::StaleUnreadableMs + 2000));
    EXPECT_TRUE(lock.locked());
}

TEST_F(FileLockTest, ATakeOverLeftHalfDoneByAnEndedProgramIsFinished)
{
    injectFaults({ENOLCK, ENOLCK});
    // Both files carry ended owners, as if a program had died between making the ".break" file and
    // finishing. The explicit QByteArray gives both list entries one type.
    for (const QByteArray& path : {besideLock(), QByteArray(besideLock() + ".break")}) {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FileLock::OwnerRecord(endedPid(), "1"));
    }
    EXPECT_TRUE(FileLock::acquire(open(), m_path, Mode::Exclusive, waitFor(1000)).locked());
}

// Through the INI file: with no exclusion a rewrite in place is refused and
// the file kept; a replacement still works.
class IniWithoutLocks : public FileLockTest
{
protected:
    void save(const QByteArray& value)
    {
        TIniFile ini(m_path);
        ini.WriteString("SETTINGS", "START TIME", value);
        ini.UpdateFile();
    }

    void linkTwin()
    {
        // With a second link the file can only be rewritten in place, since a replacement would
        // leave the twin with the old content. The twin lies outside m_folder, so listings of that
        // folder do not show it.
        const QByteArray twin = QFile::encodeName(m_dir.filePath(QStringLiteral("twin.INI")));
        ASSERT_EQ(::link(m_path.constData(), twin.constData()), 0);
    }
};

TEST_F(IniWithoutLocks, NoExclusionRefusesARewriteInPlaceAndKeepsTheFile)
{
    linkTwin();
    injectFaults({ENOLCK, ENOLCK, EACCES, EACCES});
    EXPECT_THROW(save("9"), EIniFileException);
    EXPECT_EQ(content(), m_content);
    EXPECT_EQ(entries(m_folder), QStringList{QStringLiteral("vornic.INI")});
}

TEST_F(IniWithoutLocks, NoExclusionStillReplacesAFile)
{
    // Without a twin the file has one link and can be replaced whole, which needs no exclusion.
    injectFaults({ENOLCK, ENOLCK, EACCES, EACCES});
    save("9");
    EXPECT_EQ(content(), "[SETTINGS]\r\nSTART TIME=9\r\n");
}

TEST_F(IniWithoutLocks, ALockFileLetsARewriteInPlaceRunAndGoes)
{
    linkTwin();
    // The first pass locks beside the file, the second in the runtime folder.
    for (const Faults& f : {Faults{ENOLCK, ENOLCK}, Faults{ENOLCK, ENOLCK, EACCES}}) {
        injectFaults(f);
        save("9");
        EXPECT_EQ(content(), "[SETTINGS]\r\nSTART TIME=9\r\n");
        EXPECT_EQ(entries(m_folder), QStringList{QStringLiteral("vornic.INI")});
        EXPECT_TRUE(entries(m_runtime + QStringLiteral("/vornic")).isEmpty());
        // Puts the value back to 7, so that the second pass has a real change to save.
        write(m_content);
    }
}

TEST_F(FileLockTest, AReadGoesOnWhenTheLockIsHeldForGood)
{
    ASSERT_EQ(::flock(open(), LOCK_EX), 0);
    // The default "none" differs from the stored 7, so a read that gave up would show.
    EXPECT_EQ(TIniFile(m_path).ReadString("SETTINGS", "START TIME", "none"), "7");
}

TEST_F(FileLockTest, ACommitWithoutTheLockFailsSaysWhyAndKeepsTheFile)
{
    ASSERT_EQ(::flock(open(), LOCK_EX), 0);
    struct Case
    {
        const char* name;
        int waitMs;
        std::function<bool()> cancelled;
        const char* reason;
    };
    // The cancelled row has a deadline too far off to be the cause, and the timed-out row has no
    // callback, so each reason can have one source.
    const Case cases[] = {
        {"cancelled", 60000, [] { return true; }, "the wait for its lock was cancelled"},
        {"timed out", 50, {}, "another program holds the file locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniFile ini(m_path);
        ini.SetLockWait(QDeadlineTimer(c.waitMs), c.cancelled);
        ini.WriteString("SETTINGS", "START TIME", "9");
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.reason(), c.reason);
        }
        EXPECT_EQ(content(), m_content);
    }
}

} // namespace
