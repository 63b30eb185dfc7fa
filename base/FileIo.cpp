// SPDX-License-Identifier: MIT
#include "base/FileIo.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace FileIo {

namespace {

// Repeats a call that a signal cut short.
template <typename Call> auto Retried(Call call)
{
    decltype(call()) r;
    do {
        // A successful call can leave an old errno behind, so errno counts only after a negative
        // result; any other error ends the loop with errno intact.
        r = call();
    } while (r < 0 && errno == EINTR);
    return r;
}

// Writes until all is written; `write` takes the bytes so far and the rest.
template <typename Write> bool WriteLoop(const char* data, qsizetype size, Write write)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = Retried([&] { return write(done, data + done, size_t(size - done)); });
        if (n < 0)
            return false;
        // The system may take fewer bytes than asked, so the next turn starts after those taken.
        done += n;
    }
    return true;
}

} // namespace

ssize_t Read(int fd, char* data, qsizetype size)
{
    return Retried([&] { return ::read(fd, data, size_t(size)); });
}

ssize_t ReadAt(int fd, char* data, qsizetype size, qint64 at)
{
    return Retried([&] { return ::pread(fd, data, size_t(size), off_t(at)); });
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    return WriteLoop(data, size,
                     [&](qsizetype, const char* p, size_t n) { return ::write(fd, p, n); });
}

bool WriteAllAt(int fd, const char* data, qsizetype size, qint64 at)
{
    return WriteLoop(data, size, [&](qsizetype done, const char* p, size_t n) {
        // pwrite leaves the descriptor's offset alone, so each turn works out its own: if 4 of 10
        // bytes went in at 100, the other 6 go to 104.
        return ::pwrite(fd, p, n, off_t(at + done));
    });
}

bool Truncate(int fd, qint64 size)
{
    return Retried([&] { return ::ftruncate(fd, off_t(size)); }) == 0;
}

bool CopyRange(int fd, qint64 from, qint64 to, const Sink& sink)
{
    // A short range gets a small buffer, and a reversed one an empty buffer instead of a negative
    // size; 600 KiB passes as 256, 256 and 88.
    QByteArray buffer(qsizetype(std::min<qint64>(ChunkSize, std::max<qint64>(to - from, 0))),
                      Qt::Uninitialized);
    while (from < to) {
        const ssize_t n =
            ReadAt(fd, buffer.data(), std::min<qint64>(buffer.size(), to - from), from);
        // Zero is the end of the file before `to`.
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
        // Any failure, such as a file system without O_TMPFILE, moves on to the next folder.
        const int fd = ::open(folders[place].constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ++place;
            return fd;
        }
    }
    if (place == Folders) {
        // Memory is offered once: place goes from 3 to 4, so the next call ends in ENOSPC.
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
    // For "/name", left(0) would give an empty folder.
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

PathParts SplitPath(const QByteArray& path)
{
    // Without a slash, -1 + 1 cuts at 0 and the whole path is the name; "/a/b" cuts at 3.
    const qsizetype cut = path.lastIndexOf('/') + 1;
    return {path.left(cut), path.mid(cut)};
}

} // namespace FileIo
