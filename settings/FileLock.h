// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <functional>

// How long a wait for a lock may last, and what ends it early: `cancelled`
// is asked between tries and a true answer ends the wait at once.
struct LockWait
{
    QDeadlineTimer deadline;
    std::function<bool()> cancelled;
};

// Exclusion between programs over one open file, also on storage without a
// lock service. Tried in this order, the first the file system takes:
//  1. flock(2) on the descriptor;
//  2. where that is refused (ENOLCK on a network mount without a lock
//     service, EOPNOTSUPP or ENOSYS on some FUSE and 9p mounts, EINVAL): a
//     record lock over the whole file, owned by the open file (F_OFD_SETLK),
//     or by the process where the kernel has no such locks (F_SETLK);
//  3. where record locks are refused too: a lock file made with O_EXCL, beside
//     the file (".<name>.lock") or, when its folder takes no new file, in
//     $XDG_RUNTIME_DIR/vornic/ named "<device>-<inode>.lock" after the file.
//     It holds its owner's record (see OwnerRecord); a shared lock takes it
//     too, as briefly as an exclusive one.
// A lock file whose owner has ended is taken over: the same host and boot
// and the pid gone or now another process (its start time in /proc/<pid>/stat
// differs), or the same host booted since. One of another host or pid
// namespace, or of a live owner, is never taken; an unreadable one only when
// it stays unreadable for StaleUnreadableMs (its maker died between creating
// and writing it).
//
// Programs sharing a file see the same file system, so they agree on the
// way; every wait has its one deadline whatever errors come (EINTR too).
class FileLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome {
        Locked,      // held until release() or the destructor
        TimedOut,    // another program held it until the deadline
        Cancelled,   // the wait's `cancelled` ended it
        Unavailable, // no way of exclusion works on this file; nothing held
    };
    enum class Method { None, Flock, RecordLock, LockFile };

    // fd: the file, open for reading for a shared lock and for writing too
    // for an exclusive one; it must stay open while the lock is held. path:
    // its native name, links resolved (the lock file goes beside it).
    static FileLock acquire(int fd, const QByteArray& path, Mode mode, const LockWait& wait);

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    Outcome outcome() const { return m_outcome; }
    bool locked() const { return m_outcome == Outcome::Locked; }
    Method method() const { return m_method; }
    // The lock file held, when that is the way; else empty.
    const QByteArray& lockFilePath() const { return m_lockPath; }
    void release();

    // What a lock file holds: "vornic-lock 1", then one "<field> <value>"
    // line each for host, boot (the kernel's boot id), pidns, pid and start
    // (field 22 of /proc/<pid>/stat).
    static QByteArray OwnerRecord(qint64 pid, const QByteArray& startTime);
    // A process's start time as /proc/<pid>/stat gives it; empty when the
    // process does not exist or has ended (a zombie not yet reaped).
    static QByteArray StartTimeOf(qint64 pid);

    static constexpr int StaleUnreadableMs = 2000;

    // Tests only: the hook returns an errno that the call meets in place of
    // doing its work, or 0. An empty hook removes it.
    enum class Call { Flock, RecordLock, LockFileBeside, LockFileInRuntimeFolder };
    static void SetFaultForTesting(std::function<int(Call)> fault);

private:
    int m_fd = -1;
    Outcome m_outcome = Outcome::Unavailable;
    Method m_method = Method::None;
    int m_recordCommand = 0;
    QByteArray m_lockPath;
    int m_lockFd = -1;
};
