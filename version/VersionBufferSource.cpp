// SPDX-License-Identifier: MIT
#include "version/VersionBufferSource.h"

#include <cstring>

// Serves reads out of a buffer in memory, copying the requested range whole or not at all.
quint64 VersionBufferSource::size() const
{
    return static_cast<quint64>(m_bytes.size());
}

bool VersionBufferSource::read(quint64 offset, void* dest, quint32 length)
{
    const quint64 total = size();
    // Subtracting after the first test cannot wrap, as offset + length could.
    if (offset > total || length > total - offset)
        return false;
    if (length > 0)
        std::memcpy(dest, m_bytes.data() + offset, length);
    return true;
}
