// SPDX-License-Identifier: MIT
#include "settings/FileLock.h"

#include "base/FileIo.h"
#include "settings/FaultHook.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileIo::Fd;
using FileIo::SameFile;

// True when a test made the call fail; errno then holds its error.
bool injected(FileLock::Call call)
{
    return FaultHook<FileLock::Call>::Injected(call);
}

// The longest pause between two tries: a save holds its lock for a few
// milliseconds, and a cancellation should not wait long to be seen.
constexpr int PollMaxMs = 32;

enum class Try { Got, Busy, Refused };

Try tryFlock(int fd, FileLock::Mode mode)
{
    const int operation = (mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (!injected(FileLock::Call::Flock) && ::flock(fd, operation) == 0)
        return Try::Got;
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Try::Busy;
    return Try::Refused;
}

struct flock wholeFile(short type)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return range;
}

// command: F_OFD_SETLK, falling back to F_SETLK where the kernel has no
// locks of the open file.
Try tryRecordLock(int fd, FileLock::Mode mode, int& command)
{
    struct flock range = wholeFile(mode == FileLock::Mode::Shared ? F_RDLCK : F_WRLCK);
    for (;;) {
        if (!injected(FileLock::Call::RecordLock) && ::fcntl(fd, command, &range) == 0)
            return Try::Got;
        if (errno == EAGAIN || errno == EACCES || errno == EINTR)
            return Try::Busy;
        if (errno == EINVAL && command == F_OFD_SETLK) {
            command = F_SETLK;
            continue;
        }
        return Try::Refused;
    }
}

// The first 4096 bytes: more than a lock file or a /proc file read here holds.
QByteArray readSmall(int fd)
{
    QByteArray data(4096, Qt::Uninitialized);
    const ssize_t n = FileIo::Read(fd, data.data(), data.size());
    data.truncate(n > 0 ? n : 0);
    return data;
}

QByteArray readSmallFile(const char* path)
{
    const Fd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return fd.get() < 0 ? QByteArray() : readSmall(fd.get());
}

// Who this process is, as a lock file records it.
struct Identity
{
    QByteArray host;
    QByteArray boot;
    QByteArray pidNamespace;
};

const Identity& self()
{
    static const Identity identity = [] {
        Identity id;
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0)
            id.host = host;
        id.boot = readSmallFile("/proc/sys/kernel/random/boot_id").trimmed();
        char ns[128] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
        if (n > 0)
            id.pidNamespace = QByteArray(ns, qsizetype(n));
        return id;
    }();
    return identity;
}

struct Owner
{
    Identity id;
    qint64 pid = 0;
    QByteArray start;
};

bool parseRecord(const QByteArray& text, Owner& owner)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front() != "vornic-lock 1")
        return false;
    int fields = 0;
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QByteArray name = line.left(blank);
        const QByteArray value = line.mid(blank + 1);
        if (name == "host") {
            owner.id.host = value;
        } else if (name == "boot") {
            owner.id.boot = value;
        } else if (name == "pidns") {
            owner.id.pidNamespace = value;
        } else if (name == "pid") {
            bool ok = false;
            owner.pid = value.toLongLong(&ok);
            if (!ok || owner.pid <= 0)
                return false;
        } else if (name == "start") {
            owner.start = value;
        } else {
            continue;
        }
        ++fields;
    }
    return fields == 5 && !owner.start.isEmpty();
}

// Whether a lock file's owner has surely ended.
bool ownerEnded(const Owner& owner)
{
    const Identity& me = self();
    // Another machine, or another pid namespace: its pids say nothing here.
    if (owner.id.host != me.host || owner.id.pidNamespace != me.pidNamespace)
        return false;
    // This machine, booted since.
    if (owner.id.boot != me.boot)
        return !me.boot.isEmpty();
    return FileLock::StartTimeOf(owner.pid) != owner.start;
}

// A lock file that cannot be read yet, first seen at `since`.
struct Unreadable
{
    dev_t dev = 0;
    ino_t ino = 0;
    // A file made anew under a reused inode has another time.
    struct timespec changed = {};
    QElapsedTimer since;

    bool sameAs(const struct stat& st) const
    {
        return since.isValid() && dev == st.st_dev && ino == st.st_ino &&
               changed.tv_sec == st.st_ctim.tv_sec && changed.tv_nsec == st.st_ctim.tv_nsec;
    }
};

// Whether the lock file at `path`, with the identity in `held`, belongs to
// an owner that has ended.
bool isStale(const QByteArray& path, struct stat& held, Unreadable& unreadable)
{
    const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0)
        return false;
    Owner owner;
    if (parseRecord(readSmall(fd.get()), owner)) {
        unreadable = {};
        return ownerEnded(owner);
    }
    if (!unreadable.sameAs(held)) {
        unreadable = {held.st_dev, held.st_ino, held.st_ctim, {}};
        unreadable.since.start();
        return false;
    }
    return unreadable.since.hasExpired(FileLock::StaleUnreadableMs);
}

// Removes the file at `path` if it is still the one `held` describes.
void removeIfSame(const QByteArray& path, const struct stat& held)
{
    struct stat named;
    if (::lstat(path.constData(), &named) == 0 && SameFile(named, held))
        ::unlink(path.constData());
}

// The runtime folder's own subfolder, made when missing; empty where there
// is none that only this user can write.
QByteArray runtimeFolder()
{
    const QByteArray base = qgetenv("XDG_RUNTIME_DIR");
    if (!base.startsWith('/'))
        return {};
    struct stat st;
    if (::stat(base.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    QByteArray folder = base + "/vornic";
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0022) != 0)
        return {};
    return folder;
}

enum class Made { Yes, Exists, Refused };

Made makeLockFile(const QByteArray& path, int& fd, FileLock::Call call)
{
    if (injected(call))
        return Made::Refused;
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const QByteArray record =
            FileLock::OwnerRecord(::getpid(), FileLock::StartTimeOf(::getpid()));
        if (FileIo::WriteAll(fd, record.constData(), record.size()))
            return Made::Yes;
        ::close(fd);
        fd = -1;
        ::unlink(path.constData());
        return Made::Refused;
    }
    return errno == EEXIST ? Made::Exists : Made::Refused;
}

// The lock file's ways: beside the file while its folder takes one, else in
// the runtime folder under the file's device and inode.
struct LockFileTry
{
    QByteArray beside;
    QByteArray runtime; // made on first need
    bool besideRefused = false;
    bool runtimeTried = false;
    Unreadable unreadable;
};

// Takes over a stale lock file: only while holding its ".break" file, so two
// programs that both found it stale cannot both remove the one the other
// made meanwhile.
// True when the stale file is gone.
bool breakStale(const QByteArray& path, const struct stat& stale, Unreadable& unreadable,
                FileLock::Call call)
{
    const QByteArray breakPath = path + ".break";
    int fd = -1;
    const Made made = makeLockFile(breakPath, fd, call);
    if (made == Made::Exists) {
        // A program that ended while taking over.
        struct stat held;
        Unreadable ignored;
        if (isStale(breakPath, held, ignored))
            removeIfSame(breakPath, held);
        return false;
    }
    if (made != Made::Yes)
        return false;
    struct stat held;
    bool removed = false;
    if (isStale(path, held, unreadable) && SameFile(held, stale)) {
        removeIfSame(path, held);
        removed = ::access(path.constData(), F_OK) != 0 && errno == ENOENT;
    }
    ::close(fd);
    ::unlink(breakPath.constData());
    return removed;
}

Try tryLockFile(LockFileTry& state, const struct stat& file, QByteArray& heldPath, int& heldFd)
{
    for (;;) {
        QByteArray path;
        const FileLock::Call call = state.besideRefused ? FileLock::Call::LockFileInRuntimeFolder
                                                        : FileLock::Call::LockFileBeside;
        if (!state.besideRefused) {
            path = state.beside;
        } else {
            if (!state.runtimeTried) {
                state.runtimeTried = true;
                const QByteArray folder = runtimeFolder();
                if (!folder.isEmpty())
                    state.runtime = folder + '/' + QByteArray::number(quint64(file.st_dev)) + '-' +
                                    QByteArray::number(quint64(file.st_ino)) + ".lock";
            }
            path = state.runtime;
        }
        if (path.isEmpty())
            return Try::Refused;
        int fd = -1;
        switch (makeLockFile(path, fd, call)) {
        case Made::Yes:
            heldPath = path;
            heldFd = fd;
            return Try::Got;
        case Made::Exists: {
            struct stat held;
            if (isStale(path, held, state.unreadable) &&
                breakStale(path, held, state.unreadable, call))
                continue;
            return Try::Busy;
        }
        case Made::Refused:
            if (errno == EINTR)
                return Try::Busy;
            if (state.besideRefused)
                return Try::Refused;
            state.besideRefused = true;
            continue;
        }
    }
}

} // namespace

QByteArray FileLock::OwnerRecord(qint64 pid, const QByteArray& startTime)
{
    const Identity& me = self();
    return "vornic-lock 1\nhost " + me.host + "\nboot " + me.boot + "\npidns " + me.pidNamespace +
           "\npid " + QByteArray::number(pid) + "\nstart " + startTime + '\n';
}

QByteArray FileLock::StartTimeOf(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const QByteArray stat = readSmallFile(path.constData());
    // The name in parentheses may hold blanks and parentheses of its own.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    // Field 3 is the state, field 22 the 20th after the name. A zombie
    // (or a dying process) has ended, though nobody has reaped it yet.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() <= 19 || fields[0] == "Z" || fields[0] == "X")
        return {};
    return fields[19];
}

FileLock FileLock::acquire(int fd, const QByteArray& path, Mode mode, const LockWait& wait)
{
    FileLock lock;
    lock.m_fd = fd;
    struct stat file;
    if (fd < 0 || ::fstat(fd, &file) != 0)
        return lock;
    LockFileTry lockFile;
    const FileIo::PathParts parts = FileIo::SplitPath(path);
    lockFile.beside = parts.folder + '.' + parts.name.left(100) + ".lock";
    int command = F_OFD_SETLK;
    Method method = Method::Flock;
    int pauseMs = 1;
    for (;;) {
        Try result = Try::Refused;
        switch (method) {
        case Method::Flock:
            result = tryFlock(fd, mode);
            break;
        case Method::RecordLock:
            result = tryRecordLock(fd, mode, command);
            break;
        case Method::LockFile:
            result = tryLockFile(lockFile, file, lock.m_lockPath, lock.m_lockFd);
            break;
        case Method::None:
            return lock;
        }
        if (result == Try::Got) {
            lock.m_outcome = Outcome::Locked;
            lock.m_method = method;
            lock.m_recordCommand = command;
            return lock;
        }
        if (result == Try::Refused) {
            method = method == Method::Flock        ? Method::RecordLock
                     : method == Method::RecordLock ? Method::LockFile
                                                    : Method::None;
            continue;
        }
        if (wait.cancelled && wait.cancelled()) {
            lock.m_outcome = Outcome::Cancelled;
            return lock;
        }
        const qint64 left = wait.deadline.remainingTime();
        if (left == 0) {
            lock.m_outcome = Outcome::TimedOut;
            return lock;
        }
        const qint64 pause = left < 0 ? pauseMs : std::min<qint64>(pauseMs, left);
        ::usleep(useconds_t(pause * 1000));
        pauseMs = std::min(pauseMs * 2, PollMaxMs);
    }
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_outcome(std::exchange(other.m_outcome, Outcome::Unavailable)),
      m_method(std::exchange(other.m_method, Method::None)), m_recordCommand(other.m_recordCommand),
      m_lockPath(std::exchange(other.m_lockPath, {})), m_lockFd(std::exchange(other.m_lockFd, -1))
{}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_outcome = std::exchange(other.m_outcome, Outcome::Unavailable);
        m_method = std::exchange(other.m_method, Method::None);
        m_recordCommand = other.m_recordCommand;
        m_lockPath = std::exchange(other.m_lockPath, {});
        m_lockFd = std::exchange(other.m_lockFd, -1);
    }
    return *this;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    if (m_outcome != Outcome::Locked)
        return;
    switch (m_method) {
    case Method::Flock:
        ::flock(m_fd, LOCK_UN);
        break;
    case Method::RecordLock: {
        struct flock range = wholeFile(F_UNLCK);
        ::fcntl(m_fd, m_recordCommand, &range);
        break;
    }
    case Method::LockFile: {
        struct stat mine;
        if (::fstat(m_lockFd, &mine) == 0)
            removeIfSame(m_lockPath, mine);
        ::close(m_lockFd);
        m_lockFd = -1;
        m_lockPath.clear();
        break;
    }
    case Method::None:
        break;
    }
    m_outcome = Outcome::Unavailable;
    m_method = Method::None;
}

void FileLock::SetFaultForTesting(std::function<int(Call)> fault)
{
    FaultHook<Call>::Set(std::move(fault));
}
