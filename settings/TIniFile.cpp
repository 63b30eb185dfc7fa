// SPDX-License-Identifier: MIT
#include "settings/TIniFile.h"

#include "base/FileIo.h"
#include "settings/EIniFileException.h"
#include "settings/FileLock.h"
#include "settings/IniInteger.h"
#include "settings/RollbackJournal.h"
#include "settings/SafeFileWriter.h"
#include "settings/SettingsLog.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileIo::Fd;
using FileIo::SameFile;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray withoutLineBreaks(QByteArray text)
{
    text.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return text;
}

QByteArray trimmedName(const QByteArray& name)
{
    const QByteArray n = withoutLineBreaks(name);
    qsizetype b = 0;
    qsizetype e = n.size();
    while (b < e && isBlank(n[b]))
        ++b;
    while (e > b && isBlank(n[e - 1]))
        --e;
    return n.mid(b, e - b);
}

// One pair of matching quotes around a value does not belong to it.
QByteArray unquoted(QByteArray value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Non-blocking, so a FIFO standing at the path cannot hang the reader; only
// a regular file is read.
int openRegularForReading(const QByteArray& path, struct stat& st)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A save in place that was cut short left its journal: the old content goes
// back before the read, under the exclusive lock for the while; the shared
// one is then taken again. A reader that cannot have that lock in its wait
// or may not write the file reads the old content through the journal (the
// descriptor returned, -1 for the file itself); the next save puts it back.
int rollBackBeforeReading(const QByteArray& target, int fd, const struct stat& st, FileLock& lock,
                          const LockWait& wait)
{
    if (!RollbackJournal::Present(target, st))
        return -1;
    bool rolledBack = false;
    const Fd file(::open(target.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    struct stat current;
    if (file.get() >= 0 && ::fstat(file.get(), &current) == 0 && SameFile(current, st)) {
        const bool shared = lock.locked();
        lock.release();
        {
            const FileLock exclusive =
                FileLock::acquire(file.get(), target, FileLock::Mode::Exclusive, wait);
            rolledBack =
                (exclusive.locked() || exclusive.outcome() == FileLock::Outcome::Unavailable) &&
                RollbackJournal::RollBackHot(target, file.get(), current) !=
                    RollbackJournal::Recovery::Failed;
        }
        if (shared)
            lock = FileLock::acquire(fd, target, FileLock::Mode::Shared, wait);
    }
    return rolledBack ? -1 : RollbackJournal::OldContent(target, fd);
}

// For the debug log: how a save's lock went.
const char* lockText(const FileLock& lock)
{
    switch (lock.outcome()) {
    case FileLock::Outcome::Locked:
        switch (lock.method()) {
        case FileLock::Method::Flock:
            return "locked (flock)";
        case FileLock::Method::RecordLock:
            return "locked (record lock)";
        case FileLock::Method::LockFile:
            return "locked (lock file)";
        case FileLock::Method::None:
            break;
        }
        return "locked";
    case FileLock::Outcome::TimedOut:
        return "lock timed out";
    case FileLock::Outcome::Cancelled:
        return "lock wait cancelled";
    case FileLock::Outcome::Unavailable:
        return "no lock available, only a replacement may save";
    }
    return "";
}

} // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path)), m_nativePath(QFile::encodeName(m_path))
{}

TIniFile::TIniFile(QByteArray nativePath)
    : m_path(QFile::decodeName(nativePath)), m_nativePath(std::move(nativePath))
{}

TIniFile::~TIniFile()
{
    if (m_failed)
        return;
    try {
        UpdateFile();
    } catch (...) {
        // Nowhere to report from a destructor; UpdateFile() is the checked way.
    }
}

QByteArray TIniFile::StoredValue(const QByteArray& value)
{
    return unquoted(trimmedName(value).left(MaxValueLength));
}

std::vector<std::optional<QByteArray>>
TIniFile::ReadStrings(const QByteArray& section, const std::vector<QByteArray>& keys) const
{
    const QByteArray sectionName = trimmedName(section);
    std::vector<QByteArray> names;
    std::vector<std::optional<QByteArray>> values(keys.size());
    size_t missing = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        names.push_back(trimmedName(keys[i]));
        for (const IniWrite& w : m_writes) {
            if (IniNamesMatch(w.section, sectionName) && IniNamesMatch(w.key, names[i]))
                values[i] = StoredValue(w.value);
        }
        missing += values[i] ? 0 : 1;
    }
    if (missing == 0)
        return values;

    struct stat st;
    Fd fd(openRegularForReading(m_nativePath, st));
    // Not while a save rewrites the file in place; after a short while,
    // whatever it holds: a save holds its lock for milliseconds, and a start
    // must not wait for a program that keeps it. A save that replaced the
    // file meanwhile left its content in a new file at the path: read that
    // one.
    const LockWait wait{QDeadlineTimer(ReadLockWaitMs), {}};
    FileLock lock;
    for (int attempt = 0; fd.get() >= 0 && attempt < 100; ++attempt) {
        lock = FileLock::acquire(fd.get(), targetPath(), FileLock::Mode::Shared, wait);
        struct stat named;
        if (::stat(m_nativePath.constData(), &named) != 0 || SameFile(st, named))
            break;
        lock.release();
        fd.reset(openRegularForReading(m_nativePath, st));
    }
    if (fd.get() < 0)
        return values;
    const Fd old(rollBackBeforeReading(targetPath(), fd.get(), st, lock, wait));
    // The first line of a key in any section of the name is the key.
    bool inSection = false;
    IniLineScanner scanner([&](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = line.isNamed(sectionName);
            return;
        }
        if (!inSection || line.kind != IniLine::Kind::Key)
            return;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!values[i] && line.isNamed(names[i])) {
                values[i] = unquoted(line.value);
                --missing;
            }
        }
    });
    // A file that cannot be read reads as the keys found so far.
    ScanIniFile(old.get() >= 0 ? old.get() : fd.get(), scanner, [&] { return missing == 0; });
    return values;
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const
{
    return ReadStrings(section, {key}).front().value_or(defaultValue);
}

qint32 TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key,
                             qint32 defaultValue) const
{
    return ParseIniInteger(ReadString(section, key, QByteArray())).value_or(defaultValue);
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value)
{
    ensureWritable(targetPath());
    m_failed = false;
    IniWrite write{trimmedName(section), trimmedName(key), withoutLineBreaks(value)};
    for (IniWrite& w : m_writes) {
        if (IniNamesMatch(w.section, write.section) && IniNamesMatch(w.key, write.key)) {
            w.value = std::move(write.value);
            return;
        }
    }
    m_writes.push_back(std::move(write));
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, qint32 value)
{
    WriteString(section, key, QByteArray::number(value));
}

void TIniFile::UpdateFile()
{
    if (m_writes.empty())
        return;
    m_failed = true;
    commit();
    m_writes.clear();
    m_failed = false;
}

QByteArray TIniFile::targetPath() const
{
    // A link stays a link: the new content replaces the file it points to.
    QByteArray path = m_nativePath;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray link(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size())
            break;
        link.truncate(n);
        path = link.startsWith('/') ? link : FileIo::SplitPath(path).folder + link;
    }
    return path;
}

void TIniFile::ensureWritable(const QByteArray& target) const
{
    // The checks a write would meet. A file standing there must be a regular
    // one that can be read (rewriting it would drop its lines otherwise) and
    // written; then it can always be rewritten, in place if need be. A new
    // file needs a folder that takes it.
    if (target.isEmpty())
        fail(ENOENT);
    struct stat st;
    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (::access(target.constData(), R_OK | W_OK) != 0)
            fail(errno);
        return;
    }
    if (errno != ENOENT)
        fail(errno);
    const QByteArray folder = FileIo::FolderOf(target);
    if (::stat(folder.constData(), &st) != 0)
        fail(errno);
    if (!S_ISDIR(st.st_mode))
        fail(ENOTDIR);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        fail(errno);
}

void TIniFile::fail(int error) const
{
    throw EIniFileException(m_path, error);
}

void TIniFile::SetLockWait(QDeadlineTimer deadline, std::function<bool()> cancelled)
{
    m_lockWait = LockWait{deadline, std::move(cancelled)};
}

void TIniFile::commit()
{
    // One deadline for the whole commit, whatever the tries.
    const LockWait wait = m_lockWait.value_or(LockWait{QDeadlineTimer(CommitLockWaitMs), {}});
    // A save that replaced the file while this one waited for the lock
    // leaves a new file at the path: read that one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray target = targetPath();
        ensureWritable(target);
        const Fd file(::open(target.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
        struct stat st;
        if (file.get() < 0) {
            if (errno != ENOENT)
                fail(errno);
            if (commitTo(target, -1, nullptr, true))
                return;
            continue;
        }
        if (::fstat(file.get(), &st) != 0)
            fail(errno);
        if (!S_ISREG(st.st_mode))
            fail(EINVAL);
        const FileLock lock =
            FileLock::acquire(file.get(), target, FileLock::Mode::Exclusive, wait);
        qCDebug(lcVornicSettings, "save %s: %s", target.constData(), lockText(lock));
        // Unavailable: no way of exclusion here; a save that replaces the
        // file still leaves one whole content, one in place would not.
        if (!lock.locked() && lock.outcome() != FileLock::Outcome::Unavailable)
            throw EIniFileException(m_path, lock.outcome() == FileLock::Outcome::TimedOut
                                                ? "another program holds the file locked"
                                                : "the wait for its lock was cancelled");
        if (::fstat(file.get(), &st) != 0)
            fail(errno);
        struct stat named;
        if (::stat(target.constData(), &named) != 0 || !SameFile(st, named) ||
            targetPath() != target)
            continue;
        // Without exclusion too: every access puts back the same bytes.
        if (RollbackJournal::RollBackHot(target, file.get(), st) ==
            RollbackJournal::Recovery::Failed)
            fail(errno);
        if (commitTo(target, file.get(), &st, lock.locked()))
            return;
    }
    throw EIniFileException(m_path, "the file kept being replaced by other programs");
}

bool TIniFile::commitTo(const QByteArray& target, int file, const struct stat* existing,
                        bool excluded)
{
    const std::optional<IniEditPlan> plan = PlanIniEdits(m_writes, file);
    if (!plan)
        fail(errno);
    const auto produce = [&](qint64 from, const SafeFileWriter::Sink& sink) {
        return plan->produce(file, from, sink);
    };
    switch (SafeFileWriter::write(target, file, existing, plan->unchanged(), produce, excluded)) {
    case SafeFileWriter::Result::Written:
        return true;
    case SafeFileWriter::Result::Retry:
        return false;
    case SafeFileWriter::Result::Failed:
        break;
    }
    fail(errno);
}
