// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/types.h>

// The system's file calls, retried when a signal interrupts them, so no
// caller sees EINTR.
namespace FileIo {

// What read(2) and pread(2) return: the bytes read, 0 at the end, -1 on error.
ssize_t Read(int fd, char* data, qsizetype size);
ssize_t ReadAt(int fd, char* data, qsizetype size, qint64 at);
// All of it, or false.
bool WriteAll(int fd, const char* data, qsizetype size);
bool WriteAllAt(int fd, const char* data, qsizetype size, qint64 at);

// The folder a native path names its file in: "." for a bare name, "/" at
// the root.
QByteArray FolderOf(const QByteArray& path);

} // namespace FileIo
