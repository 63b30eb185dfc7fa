// SPDX-License-Identifier: MIT
#include "base/FileIo.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace FileIo {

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
        at += n;
    }
    return true;
}

bool Truncate(int fd, qint64 size)
{
    int r;
    do {
        r = ::ftruncate(fd, off_t(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool CopyRange(int fd, qint64 from, qint64 to, const Sink& sink)
{
    QByteArray buffer(qsizetype(std::min<qint64>(ChunkSize, std::max<qint64>(to - from, 0))),
                      Qt::Uninitialized);
    while (from < to) {
        const ssize_t n =
            ReadAt(fd, buffer.data(), std::min<qint64>(buffer.size(), to - from), from);
        if (n <= 0)
            return false;
        if (!sink(buffer.constData(), qsizetype(n)))
            return false;
        from += n;
    }
    return true;
}

int AnonymousFile(int& place)
{
    const QByteArray folders[] = {qgetenv("TMPDIR"), QByteArray("/var/tmp"), QByteArray("/tmp")};
    constexpr int Folders = int(sizeof folders / sizeof folders[0]);
    for (; place < Folders; ++place) {
        if (folders[place].isEmpty())
            continue;
        const int fd = ::open(folders[place].constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ++place;
            return fd;
        }
    }
    if (place == Folders) {
        ++place;
        return ::memfd_create("vornic", MFD_CLOEXEC);
    }
    errno = ENOSPC;
    return -1;
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

PathParts SplitPath(const QByteArray& path)
{
    const qsizetype cut = path.lastIndexOf('/') + 1;
    return {path.left(cut), path.mid(cut)};
}

} // namespace FileIo
