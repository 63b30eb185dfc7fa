// SPDX-License-Identifier: MIT
#include "version/VersionFileSource.h"

#include "base/FileIo.h"

#include <QFileInfo>

#include <unistd.h>

#include <cerrno>

VersionFileSource::VersionFileSource(const QString& fileName) : m_file(fileName)
{
    // Opening a FIFO or device could block or yield endless data.
    if (!QFileInfo(fileName).isFile())
        return;
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    if (m_file.isSequential()) {
        m_file.close();
        return;
    }
    m_size = static_cast<quint64>(m_file.size());
}

quint64 VersionFileSource::size() const
{
    return m_size;
}

bool VersionFileSource::read(quint64 offset, void* dest, quint32 length)
{
    if (!m_file.isOpen() || offset > m_size || length > m_size - offset)
        return false;
    // The readers make many small reads all over the file: read each where it
    // lies, with no seek and no read-ahead into a buffer that the next seek
    // throws away.
    auto* out = static_cast<char*>(dest);
    while (length > 0) {
        const ssize_t n = FileIo::ReadAt(m_file.handle(), out, length, qint64(offset));
        if (n <= 0)
            return false;
        out += n;
        offset += quint64(n);
        length -= quint32(n);
    }
    return true;
}
