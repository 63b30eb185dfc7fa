// SPDX-License-Identifier: MIT
#include "settings/FileIo.h"

#include <cerrno>

#include <unistd.h>

namespace FileIo {

// Repeats POSIX reads and writes that a signal interrupted. The reads return after one completed
// call, perhaps with fewer bytes than asked, while the writes loop until all is written or an
// error leaves its errno. The At forms leave the descriptor's own position alone.
ssize_t Read(int fd, char* data, qsizetype size)
{
    ssize_t n;
    do {
        n = ::read(fd, data, size_t(size));
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t ReadAt(int fd, char* data, qsizetype size, qint64 at)
{
    ssize_t n;
    do {
        n = ::pread(fd, data, size_t(size), off_t(at));
    } while (n < 0 && errno == EINTR);
    return n;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A write may take only part: after 4 of 10 bytes, the next try sends the remaining 6.
        data += n;
        size -= n;
    }
    return true;
}

bool WriteAllAt(int fd, const char* data, qsizetype size, qint64 at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= n;
        // pwrite does not move the file position, so the offset must advance with the data.
        at += n;
    }
    return true;
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // For "/name", cutting at the slash would leave an empty path.
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

} // namespace FileIo
