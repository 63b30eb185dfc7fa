// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Random access to the bytes of a file or buffer, so the format readers never
// need the whole file in memory.
class VersionByteSource
{
public:
    virtual ~VersionByteSource() = default;
    virtual quint64 size() const = 0;
    // Fills dest with exactly length bytes from offset; false when they are not all there.
    virtual bool read(quint64 offset, void* dest, quint32 length) = 0;
};
