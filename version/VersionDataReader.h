// SPDX-License-Identifier: MIT
#pragma once

#include "version/VersionByteSource.h"
#include "version/VersionDataLocation.h"

#include <QString>

#include <optional>

// The version data of a file: the named section of an ELF file, or the
// version resource of a PE image. Size first, then the bytes, so that the
// caller owns the block.
class VersionDataReader
{
public:
    // The size of the file's version data; 0 when it has none or cannot be read.
    static quint32 dataSize(const QString& fileName);
    // Copies up to size bytes of the version data into block and zeroes the
    // rest; false when the file has no version data any more.
    static bool readData(const QString& fileName, quint32 size, char* block);

    static std::optional<VersionDataLocation> locate(VersionByteSource& source);
};
