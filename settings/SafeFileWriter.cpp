// SPDX-License-Identifier: MIT
#include "settings/SafeFileWriter.h"

#include "settings/FileIo.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using FileIo::ChunkSize;
using FileIo::Fd;
using FileIo::SameFile;

std::function<int(SafeFileWriter::Step)>& faultHook()
{
    static std::function<int(SafeFileWriter::Step)> hook;
    return hook;
}

// True when a test made the step fail; errno then holds its error.
bool injected(SafeFileWriter::Step step)
{
    const auto& hook = faultHook();
    if (!hook)
        return false;
    const int error = hook(step);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

void syncFolderOf(const QByteArray& path)
{
    const int fd = ::open(FileIo::FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file no name refers to, for staging a large new content: in a temporary
// folder where there is one, else in memory.
int anonymousFile()
{
    const QByteArray given = qgetenv("TMPDIR");
    for (const QByteArray& dir : {given, QByteArray("/var/tmp"), QByteArray("/tmp")}) {
        if (dir.isEmpty())
            continue;
        const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
    }
    return ::memfd_create("vornic-staging", MFD_CLOEXEC);
}

// Gathers the producer's many small pieces into few writes.
class BufferedFd
{
public:
    explicit BufferedFd(int fd) : m_fd(fd) {}

    bool append(const char* data, qsizetype size)
    {
        if (m_buffer.size() + size > ChunkSize && !flush())
            return false;
        if (size >= ChunkSize)
            return FileIo::WriteAll(m_fd, data, size);
        m_buffer.append(data, size);
        return true;
    }

    bool flush()
    {
        const bool ok = FileIo::WriteAll(m_fd, m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

// Bytes held for a rewrite in place: in memory while small, else in an
// anonymous file, so the memory stays bounded whatever the file's size.
class Spool
{
public:
    bool append(const char* data, qsizetype size)
    {
        // Two spools, the new bytes and the old, share the memory limit.
        if (m_file.get() < 0 && m_memory.size() + size > SafeFileWriter::InMemoryLimit / 2) {
            m_file.reset(anonymousFile());
            if (m_file.get() < 0 ||
                !FileIo::WriteAll(m_file.get(), m_memory.constData(), m_memory.size()))
                return false;
            m_memory = QByteArray();
        }
        m_size += size;
        if (m_file.get() >= 0)
            return FileIo::WriteAll(m_file.get(), data, size);
        m_memory.append(data, size);
        return true;
    }

    qint64 size() const { return m_size; }

    // The bytes from `from` on, written to `fd` at offset `at`.
    bool writeTo(int fd, qint64 at, qint64 from = 0) const
    {
        if (m_file.get() < 0)
            return FileIo::WriteAllAt(fd, m_memory.constData() + from, m_memory.size() - from, at);
        QByteArray chunk(ChunkSize, Qt::Uninitialized);
        while (from < m_size) {
            const ssize_t n = FileIo::ReadAt(m_file.get(), chunk.data(),
                                             std::min<qint64>(chunk.size(), m_size - from), from);
            if (n <= 0)
                return false;
            if (!FileIo::WriteAllAt(fd, chunk.constData(), qsizetype(n), at))
                return false;
            from += n;
            at += n;
        }
        return true;
    }

private:
    QByteArray m_memory;
    Fd m_file;
    qint64 m_size = 0;
};

// The largest file this process may write (RLIMIT_FSIZE); a write past it
// would fail half-way.
qint64 fileSizeLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<qint64>::max();
    return qint64(limit.rlim_cur);
}

// Makes sure the new content's blocks exist before an old byte changes. The
// file keeps its length meanwhile where the file system can reserve; where
// it cannot, the part beyond the old end is written first.
bool reserve(int fd, qint64 from, qint64 newSize, qint64 oldSize, const Spool& fresh)
{
    if (injected(SafeFileWriter::Step::Reserve))
        return false;
    if (newSize <= from)
        return true;
    int r;
    do {
        r = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(newSize - from));
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    return newSize <= oldSize || fresh.writeTo(fd, oldSize, oldSize - from);
}

SafeFileWriter::Result writeInPlace(int fd, qint64 oldSize, qint64 from,
                                    const SafeFileWriter::Producer& produce)
{
    using Step = SafeFileWriter::Step;
    using Result = SafeFileWriter::Result;
    // The whole new content, and the old bytes it replaces, before the file
    // is touched.
    Spool fresh;
    Spool old;
    if (injected(Step::Stage) ||
        !produce(from,
                 [&](const char* data, qsizetype size) { return fresh.append(data, size); }) ||
        !FileIo::CopyRange(fd, from, oldSize, [&](const char* data, qsizetype size) {
            return old.append(data, size);
        }))
        return Result::Failed;
    const qint64 newSize = from + fresh.size();
    if (newSize > fileSizeLimit()) {
        errno = EFBIG;
        return Result::Failed;
    }
    if (!reserve(fd, from, newSize, oldSize, fresh)) {
        // Gives back what was reserved or written beyond the old end.
        // Best effort: the failure to report is the reserve's.
        const int error = errno;
        (void)FileIo::Truncate(fd, oldSize);
        errno = error;
        return Result::Failed;
    }
    // A test's failure of the write comes after its bytes went out, as a
    // failure part-way would.
    const bool ok =
        fresh.writeTo(fd, from) && !injected(Step::Write) &&
        (newSize >= oldSize || (!injected(Step::Truncate) && FileIo::Truncate(fd, newSize))) &&
        !injected(Step::Sync) && ::fsync(fd) == 0;
    if (ok)
        return Result::Written;
    // What the file system let through after all: put the old bytes back.
    const int error = errno;
    if (old.writeTo(fd, from) && FileIo::Truncate(fd, oldSize))
        (void)::fsync(fd);
    errno = error;
    return Result::Failed;
}

// A size-then-fetch call of the extended attribute interface, retried while
// the value grows between the two.
template <class Fetch> bool fetchSized(QByteArray& out, Fetch fetch)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fetch(nullptr, size_t(0));
        if (size < 0)
            return false;
        out.resize(size);
        const ssize_t n = fetch(out.data(), size_t(out.size()));
        if (n >= 0) {
            out.truncate(n);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

bool namesOf(int fd, QByteArray& names)
{
    return fetchSized(names, [&](char* data, size_t size) { return ::flistxattr(fd, data, size); });
}

bool valueOf(int fd, const char* name, QByteArray& value)
{
    return fetchSized(value,
                      [&](char* data, size_t size) { return ::fgetxattr(fd, name, data, size); });
}

// Gives the replacement the old file's extended attributes (ACLs among
// them) and drops those it has but the old one has not (an inherited default
// ACL). False when one cannot be carried: the file is then rewritten in
// place instead.
bool carryAttributes(int from, int to)
{
    QByteArray theirs;
    QByteArray mine;
    if (!namesOf(from, theirs) || !namesOf(to, mine))
        return errno == ENOTSUP && theirs.isEmpty();
    const auto list = [](const QByteArray& names) {
        QList<QByteArray> out = names.split('\0');
        out.removeAll(QByteArray());
        return out;
    };
    const QList<QByteArray> wanted = list(theirs);
    for (const QByteArray& name : wanted) {
        QByteArray value;
        QByteArray present;
        if (!valueOf(from, name.constData(), value))
            return false;
        if (valueOf(to, name.constData(), present) && present == value)
            continue;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    for (const QByteArray& name : list(mine)) {
        if (!wanted.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return false;
    }
    return true;
}

enum class Replaced { Yes, Failed, NotHere, Retry };

// The new content in a temporary file beside the target, renamed over it.
// NotHere: the folder takes no new file, the replacement could not be given
// what the old file was, or the disk has no room for a second copy; nothing
// was changed.
Replaced replace(const QByteArray& target, int file, const struct stat* existing,
                 const SafeFileWriter::Producer& produce)
{
    using Step = SafeFileWriter::Step;
    const QByteArray stem = SafeFileWriter::TemporaryStem(target);
    QByteArray temp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        if (injected(Step::Temporary))
            return Replaced::NotHere;
        fd.reset(::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno != EEXIST)
            return Replaced::NotHere;
    }
    if (fd.get() < 0)
        return Replaced::Failed;
    // Held until the rename: another save's clean-up leaves it alone.
    (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
    const auto drop = [&](Replaced result) {
        struct stat named;
        struct stat mine;
        // Only while the name is still this file's.
        if (::fstat(fd.get(), &mine) == 0 && ::lstat(temp.constData(), &named) == 0 &&
            SameFile(mine, named))
            ::unlink(temp.constData());
        return result;
    };

    if (existing) {
        struct stat mine;
        // chown before chmod: a change of owner drops set-id bits; the
        // attributes before chmod: an ACL sets the group bits.
        if (::fstat(fd.get(), &mine) != 0 ||
            ((mine.st_uid != existing->st_uid || mine.st_gid != existing->st_gid) &&
             ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) ||
            !carryAttributes(file, fd.get()) || ::fchmod(fd.get(), existing->st_mode & 07777) != 0)
            return drop(Replaced::NotHere);
    }
    BufferedFd out(fd.get());
    const bool written =
        !injected(Step::TemporaryWrite) &&
        produce(0, [&](const char* data, qsizetype size) { return out.append(data, size); }) &&
        out.flush();
    // On disk before the rename, so a crash leaves the old or the new file.
    const bool synced = written && !injected(Step::TemporarySync) && ::fsync(fd.get()) == 0;
    if (!synced) {
        // A full disk may still take the content in place of the old one.
        const bool full = errno == ENOSPC || errno == EDQUOT;
        return drop(existing && full ? Replaced::NotHere : Replaced::Failed);
    }
    struct stat named;
    struct stat mine;
    // Another save's clean-up took the temporary before it was locked.
    if (::fstat(fd.get(), &mine) != 0 || ::lstat(temp.constData(), &named) != 0 ||
        !SameFile(mine, named))
        return Replaced::Retry;
    if (injected(Step::Rename) || ::rename(temp.constData(), target.constData()) != 0)
        return errno == ENOENT ? Replaced::Retry : drop(Replaced::Failed);
    fd.close();
    syncFolderOf(target);
    return Replaced::Yes;
}

// The temporaries of saves that were cut short: the stem, up to eight hex
// digits, ".tmp".
bool isTemporaryName(const QByteArray& entry, const QByteArray& stem)
{
    if (!entry.startsWith(stem) || !entry.endsWith(".tmp"))
        return false;
    const QByteArray hex = entry.mid(stem.size(), entry.size() - stem.size() - 4);
    return !hex.isEmpty() && hex.size() <= 8 && std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

} // namespace

QByteArray SafeFileWriter::TemporaryStem(const QByteArray& target)
{
    const FileIo::PathParts parts = FileIo::SplitPath(target);
    return parts.folder + '.' + parts.name.left(100) + '.';
}

void SafeFileWriter::RemoveStaleTemporaries(const QByteArray& target)
{
    const FileIo::PathParts stemPath = FileIo::SplitPath(TemporaryStem(target));
    const QByteArray& prefix = stemPath.folder;
    const QByteArray& stem = stemPath.name;
    DIR* dir = ::opendir(FileIo::FolderOf(target).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name, stem))
            continue;
        const QByteArray path = prefix + name;
        const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held;
        struct stat named;
        // A running save holds its temporary locked.
        if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::lstat(path.constData(), &named) == 0 && SameFile(held, named))
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

SafeFileWriter::Result SafeFileWriter::write(const QByteArray& target, int file,
                                             const struct stat* existing, qint64 unchanged,
                                             const Producer& produce, bool mayRewriteInPlace)
{
    // A replacement would cut the file off from its other names.
    if (!existing || existing->st_nlink <= 1) {
        switch (replace(target, file, existing, produce)) {
        case Replaced::Yes:
            // Only here: a save in place makes no temporary, and the next
            // replacement removes what earlier ones left.
            RemoveStaleTemporaries(target);
            return Result::Written;
        case Replaced::Failed:
            return Result::Failed;
        case Replaced::Retry:
            return Result::Retry;
        case Replaced::NotHere:
            if (!existing)
                return Result::Failed;
            break;
        }
    }
    if (!mayRewriteInPlace) {
        errno = ENOLCK;
        return Result::Failed;
    }
    return writeInPlace(file, qint64(existing->st_size), unchanged, produce);
}

void SafeFileWriter::SetFaultForTesting(std::function<int(Step)> fault)
{
    faultHook() = std::move(fault);
}
