#include "settings/SafeFileWriter.h"

#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype BufferSize = 256 * 1024;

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

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

void syncFolderOf(const QByteArray& path)
{
    const int fd = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        if (m_buffer.size() + size > BufferSize && !flush())
            return false;
        if (size >= BufferSize)
            return writeAll(m_fd, data, size);
        m_buffer.append(data, size);
        return true;
    }

    bool flush()
    {
        const bool ok = writeAll(m_fd, m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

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
        QByteArray chunk(BufferSize, Qt::Uninitialized);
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

enum class Replaced { Yes, Failed, NotHere };

// The new content in a temporary file beside the target, renamed over it.
// NotHere: the folder takes no new file, or the replacement could not be
// given the old file's owner; nothing was changed.
Replaced replace(const QByteArray& target, const struct stat* existing,
                 const SafeFileWriter::Producer& produce)
{
    const QByteArray stem = SafeFileWriter::TemporaryStem(target);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Replaced::NotHere;
    }
    if (fd < 0)
        return Replaced::Failed;

    bool ok = true;
    if (existing) {
        struct stat mine;
        // chown before chmod: a change of owner drops set-id bits.
        if (::fstat(fd, &mine) != 0 ||
            ((mine.st_uid != existing->st_uid || mine.st_gid != existing->st_gid) &&
             ::fchown(fd, existing->st_uid, existing->st_gid) != 0)) {
            ::close(fd);
            ::unlink(temp.constData());
            return Replaced::NotHere;
        }
        ok = ::fchmod(fd, existing->st_mode & 07777) == 0;
    }
    BufferedFd out(fd);
    ok = ok && produce([&](const char* data, qsizetype size) { return out.append(data, size); });
    ok = ok && out.flush();
    // On disk before the rename, so a crash leaves the old or the new file.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return Replaced::Failed;
    }
    syncFolderOf(target);
    return Replaced::Yes;
}

} // namespace

QByteArray SafeFileWriter::TemporaryStem(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1).left(100) + '.';
}

bool SafeFileWriter::write(const QByteArray& target, const struct stat* existing,
                           const Producer& produce)
{
    // A replacement would cut the file off from its other names.
    if (!existing || existing->st_nlink <= 1) {
        switch (replace(target, existing, produce)) {
        case Replaced::Yes:
            return true;
        case Replaced::Failed:
            return false;
        case Replaced::NotHere:
            if (!existing)
                return false;
            break;
        }
    }
    return writeInPlace(target, produce);
}
