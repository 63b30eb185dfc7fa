/*
 * Gives random access to a regular file: the constructor opens it and records its size once, and
 * read() checks each range against that size and fails while no file is open.
 */
#include "about/VersionFileSource.h"

#include <QFileInfo>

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
    if (!m_file.seek(static_cast<qint64>(offset)))
        return false;
    // A short read counts as failure, though dest may be partly filled.
    return m_file.read(static_cast<char*>(dest), length) == qint64(length);
}
