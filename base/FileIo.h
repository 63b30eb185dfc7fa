// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The system's file calls, retried when a signal interrupts them, so no
// caller sees EINTR.
namespace FileIo {

// The buffer of a pass over a file's content.
constexpr qsizetype ChunkSize = qsizetype(256) * 1024;

// Takes bytes in order; false stops the pass as a failure.
using Sink = std::function<bool(const char* data, qsizetype size)>;

// Owns a descriptor and closes it.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Hands the descriptor over; this no longer closes it.
    int release() { return std::exchange(m_fd, -1); }
    // close() reports what the last writes met on some file systems.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

inline bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What read(2) and pread(2) return: the bytes read, 0 at the end, -1 on error.
ssize_t Read(int fd, char* data, qsizetype size);
ssize_t ReadAt(int fd, char* data, qsizetype size, qint64 at);
// All of it, or false.
bool WriteAll(int fd, const char* data, qsizetype size);
bool WriteAllAt(int fd, const char* data, qsizetype size, qint64 at);
bool Truncate(int fd, qint64 size);

// The bytes from `from` to `to`, handed to the sink; false when the file
// ends early (it got shorter under us) or cannot be read, or the sink fails.
bool CopyRange(int fd, qint64 from, qint64 to, const Sink& sink);

// A file no name refers to, for bytes too many for memory: in a temporary
// folder (TMPDIR, /var/tmp, /tmp), else in memory. `place` is the first of
// those places to try (0 for all) and afterwards the one after the place
// taken, so a caller whose place filled up can move on; -1 when none is left.
int AnonymousFile(int& place);

// The folder a native path names its file in: "." for a bare name, "/" at
// the root.
QByteArray FolderOf(const QByteArray& path);

// A native path cut after its last "/": the folder part keeps the "/" and is
// empty for a bare name.
struct PathParts
{
    QByteArray folder;
    QByteArray name;
};
PathParts SplitPath(const QByteArray& path);

} // namespace FileIo
