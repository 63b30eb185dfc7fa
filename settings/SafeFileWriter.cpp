#include "settings/SafeFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The new content for a rewrite in place, which must be complete before the
// old file is touched: in memory while small, else in a temporary file.
class Spool
{
public:
    bool append(const char* data, qsizetype size)
    {
        if (!m_file && m_memory.size() + size > SafeFileWriter::InMemoryLimit) {
            m_file = std::make_unique<QTemporaryFile>();
            if (!m_file->open() || m_file->write(m_memory) != m_memory.size())
                return false;
            m_memory = QByteArray();
        }
        if (m_file)
            return m_file->write(data, size) == size;
        m_memory.append(data, size);
        return true;
    }

    qint64 size() const { return m_file ? m_file->size() : m_memory.size(); }

    bool writeTo(int fd)
    {
        if (!m_file)
            return writeAll(fd, m_memory.constData(), m_memory.size());
        if (!m_file->flush() || !m_file->seek(0))
            return false;
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = m_file->read(chunk.data(), chunk.size());
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!writeAll(fd, chunk.constData(), qsizetype(n)))
                return false;
        }
    }

private:
    QByteArray m_memory;
    std::unique_ptr<QTemporaryFile> m_file;
};

bool writeInPlace(const QByteArray& target, const SafeFileWriter::Producer& produce)
{
    Spool spool;
    if (!produce([&](const char* data, qsizetype size) { return spool.append(data, size); }))
        return false;
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = spool.writeTo(fd) && ::ftruncate(fd, off_t(spool.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Whether the replacement can be given the old file's owner and group.
bool takeOwner(int fd, const struct stat& old)
{
    struct stat mine;
    if (::fstat(fd, &mine) != 0)
        return false;
    if (mine.st_uid == old.st_uid && mine.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

} // namespace

bool SafeFileWriter::write(const QByteArray& target, const struct stat* existing,
                           const Producer& produce)
{
    // A replacement would cut the file off from its other names.
    if (!existing || existing->st_nlink <= 1) {
        QSaveFile save(QFile::decodeName(target));
        // The fallback would truncate the file before the new content is
        // made from it; the rewrite in place below makes it first.
        save.setDirectWriteFallback(false);
        // Unbuffered: a buffered write that the final flush cuts short (a
        // full disk) would still commit, and the truncated file would stand.
        if (save.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (!existing || takeOwner(int(save.handle()), *existing)) {
                if (!produce([&](const char* data, qsizetype size) {
                        return save.write(data, size) == size;
                    })) {
                    save.cancelWriting();
                    return false;
                }
                if (!save.commit())
                    return false;
                syncFolderOf(target);
                return true;
            }
            save.cancelWriting();
        } else if (!existing) {
            return false;
        }
    }
    return writeInPlace(target, produce);
}
