// SPDX-License-Identifier: MIT
#include "settings/SafeFileWriter.h"

#include "base/FileIo.h"
#include "settings/FaultHook.h"
#include "settings/RollbackJournal.h"
#include "settings/SettingsLog.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// True when a test made the step fail; errno then holds its error.
bool injected(SafeFileWriter::Step step)
{
    return FaultHook<SafeFileWriter::Step>::Injected(step);
}

void syncFolderOf(const QByteArray& path)
{
    const int fd = ::open(FileIo::FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
// anonymous file, so the memory stays bounded whatever the file's size. A
// place that fills up (a small tmpfs) hands what it holds to the next one.
class Spool
{
public:
    bool append(const char* data, qsizetype size)
    {
        if (m_file.get() < 0 && m_memory.size() + size > SafeFileWriter::InMemoryLimit && !moveOn())
            return false;
        if (m_file.get() < 0) {
            m_memory.append(data, size);
            m_size += size;
            return true;
        }
        while (!writeFile(m_file.get(), data, size, m_size)) {
            if (!moveOn())
                return false;
        }
        m_size += size;
        return true;
    }

    qint64 size() const { return m_size; }

    // The bytes from `from` up to `to` (the end when -1), written to `fd` at
    // offset `at`.
    bool writeTo(int fd, qint64 at, qint64 from = 0, qint64 to = -1) const
    {
        if (to < 0)
            to = m_size;
        if (m_file.get() < 0)
            return FileIo::WriteAllAt(fd, m_memory.constData() + from, to - from, at);
        QByteArray chunk(ChunkSize, Qt::Uninitialized);
        while (from < to) {
            const ssize_t n = FileIo::ReadAt(m_file.get(), chunk.data(),
                                             std::min<qint64>(chunk.size(), to - from), from);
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
    static bool writeFile(int fd, const char* data, qsizetype size, qint64 at)
    {
        return !injected(SafeFileWriter::Step::StageWrite) &&
               FileIo::WriteAllAt(fd, data, size, at);
    }

    // The bytes so far into the next place that takes them all.
    bool moveOn()
    {
        for (;;) {
            Fd next(FileIo::AnonymousFile(m_place));
            if (next.get() < 0)
                return false;
            const bool copied =
                m_file.get() < 0
                    ? writeFile(next.get(), m_memory.constData(), m_memory.size(), 0)
                    : FileIo::CopyRange(
                          m_file.get(), 0, m_size,
                          [&, at = qint64(0)](const char* data, qsizetype size) mutable {
                              const bool ok = writeFile(next.get(), data, size, at);
                              at += size;
                              return ok;
                          });
            if (copied) {
                m_file.reset(next.release());
                m_memory = QByteArray();
                return true;
            }
        }
    }

    QByteArray m_memory;
    Fd m_file;
    qint64 m_size = 0;
    int m_place = 0;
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

// The whole new content staged and the old bytes it replaces journaled on
// disk, so a kill or a write that fails for good leaves a way back. False:
// the file has not been touched.
bool prepareInPlace(const QByteArray& target, int fd, const struct stat& existing, qint64 from,
                    const SafeFileWriter::Producer& produce, Spool& fresh,
                    RollbackJournal::Journal& journal)
{
    if (injected(SafeFileWriter::Step::Stage) ||
        !produce(from, [&](const char* data, qsizetype size) { return fresh.append(data, size); }))
        return false;
    const qint64 newSize = from + fresh.size();
    if (newSize > fileSizeLimit()) {
        errno = EFBIG;
        return false;
    }
    return journal.begin(target, fd, existing, from, newSize);
}

// The staged bytes over the old ones, then the journal removed. On a failure
// whatever the file system let through is undone from the journal; where
// even that fails, the journal stays and the next access puts them back.
SafeFileWriter::Result applyInPlace(int fd, qint64 from, qint64 oldSize, const Spool& fresh,
                                    RollbackJournal::Journal& journal)
{
    using Step = SafeFileWriter::Step;
    const qint64 newSize = from + fresh.size();
    // A test's failure of a write comes after its bytes went out, as a
    // failure part-way would.
    const qint64 half = fresh.size() / 2;
    const bool ok =
        reserve(fd, from, newSize, oldSize, fresh) && fresh.writeTo(fd, from, 0, half) &&
        !injected(Step::WritePart) && fresh.writeTo(fd, from + half, half) &&
        !injected(Step::Write) &&
        (newSize >= oldSize || (!injected(Step::Truncate) && FileIo::Truncate(fd, newSize))) &&
        !injected(Step::Sync) && ::fsync(fd) == 0 && journal.finish();
    if (ok)
        return SafeFileWriter::Result::Written;
    const int error = errno;
    (void)journal.rollBack(fd);
    errno = error;
    return SafeFileWriter::Result::Failed;
}

SafeFileWriter::Result writeInPlace(const QByteArray& target, int fd, const struct stat& existing,
                                    qint64 from, const SafeFileWriter::Producer& produce)
{
    Spool fresh;
    RollbackJournal::Journal journal;
    if (!prepareInPlace(target, fd, existing, from, produce, fresh, journal))
        return SafeFileWriter::Result::Failed;
    return applyInPlace(fd, from, qint64(existing.st_size), fresh, journal);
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

// The start of a temporary's name: short whatever the file's name, so it
// always fits in a folder entry.
QByteArray temporaryStem(const QByteArray& name)
{
    return '.' + name.left(100) + '.';
}

// A new temporary of a random name beside the target, into `temp` and
// `fd`. NotHere: the folder takes no new file.
Replaced makeTemporary(int folder, const QByteArray& stem, QByteArray& temp, Fd& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        if (injected(SafeFileWriter::Step::Temporary))
            return Replaced::NotHere;
        fd.reset(::openat(folder, temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() >= 0)
            return Replaced::Yes;
        if (errno != EEXIST)
            return Replaced::NotHere;
    }
    return Replaced::Failed;
}

// Gives the replacement what the old file was: its owner, group, extended
// attributes and mode. chown before chmod: a change of owner drops set-id
// bits; the attributes before chmod: an ACL sets the group bits.
bool takeOver(int file, const struct stat& existing, int replacement)
{
    struct stat mine;
    return ::fstat(replacement, &mine) == 0 &&
           ((mine.st_uid == existing.st_uid && mine.st_gid == existing.st_gid) ||
            ::fchown(replacement, existing.st_uid, existing.st_gid) == 0) &&
           carryAttributes(file, replacement) &&
           ::fchmod(replacement, existing.st_mode & 07777) == 0;
}

// The new content in a temporary file beside the target, renamed over it.
// NotHere: the folder takes no new file, the replacement could not be given
// what the old file was, or the disk has no room for a second copy; nothing
// was changed.
Replaced replace(const QByteArray& target, int file, const struct stat* existing,
                 const SafeFileWriter::Producer& produce)
{
    using Step = SafeFileWriter::Step;
    // Names relative to the folder, so a path near PATH_MAX takes a
    // temporary whose full path would not fit.
    const QByteArray name = FileIo::SplitPath(target).name;
    const QByteArray stem = temporaryStem(name);
    const Fd folder(::open(FileIo::FolderOf(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return Replaced::NotHere;
    const int at = folder.get();
    QByteArray temp;
    Fd fd;
    const Replaced made = makeTemporary(at, stem, temp, fd);
    if (made != Replaced::Yes)
        return made;
    // Held until the rename: another save's clean-up leaves it alone.
    (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
    const auto drop = [&](Replaced result) {
        struct stat named;
        struct stat mine;
        // Only while the name is still this file's.
        if (::fstat(fd.get(), &mine) == 0 &&
            ::fstatat(at, temp.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(mine, named))
            ::unlinkat(at, temp.constData(), 0);
        return result;
    };

    if (existing && !takeOver(file, *existing, fd.get()))
        return drop(Replaced::NotHere);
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
    if (::fstat(fd.get(), &mine) != 0 ||
        ::fstatat(at, temp.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(mine, named))
        return Replaced::Retry;
    if (injected(Step::Rename) || ::renameat(at, temp.constData(), at, name.constData()) != 0)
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
    return parts.folder + temporaryStem(parts.name);
}

void SafeFileWriter::RemoveStaleTemporaries(const QByteArray& target)
{
    const QByteArray stem = temporaryStem(FileIo::SplitPath(target).name);
    DIR* dir = ::opendir(FileIo::FolderOf(target).constData());
    if (!dir)
        return;
    const int at = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name, stem))
            continue;
        const Fd fd(::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held;
        struct stat named;
        // A running save holds its temporary locked.
        if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(at, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            ::unlinkat(at, name.constData(), 0);
    }
    ::closedir(dir);
}

SafeFileWriter::Paths SafeFileWriter::PlanPaths(const struct stat* existing, bool mayRewriteInPlace)
{
    // A replacement would cut the file off from its other names; a rewrite
    // in place needs a file, and one no other writer can touch meanwhile.
    return {!existing || existing->st_nlink <= 1, existing && mayRewriteInPlace};
}

SafeFileWriter::Result SafeFileWriter::write(const QByteArray& target, int file,
                                             const struct stat* existing, qint64 unchanged,
                                             const Producer& produce, bool mayRewriteInPlace)
{
    const Paths paths = PlanPaths(existing, mayRewriteInPlace);
    qCDebug(lcVornicSettings, "save %s: %s", target.constData(),
            paths.replace   ? (paths.inPlace ? "replace, else rewrite in place" : "replace")
            : paths.inPlace ? "rewrite in place (the file has other links)"
                            : "refused (other links and no lock)");
    if (paths.replace) {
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
        case Replaced::NotHere: {
            const int error = errno; // a new file's failure tells why
            qCDebug(lcVornicSettings, "save %s: no replacement here: %s", target.constData(),
                    std::strerror(error));
            errno = error;
            break;
        }
        }
    }
    if (!paths.inPlace) {
        // A new file's own error stands; an existing one is refused for
        // want of a lock.
        if (existing)
            errno = ENOLCK;
        return Result::Failed;
    }
    return writeInPlace(target, file, *existing, unchanged, produce);
}

bool SafeFileWriter::Injected(Step step)
{
    return injected(step);
}

void SafeFileWriter::SetFaultForTesting(std::function<int(Step)> fault)
{
    FaultHook<Step>::Set(std::move(fault));
}
