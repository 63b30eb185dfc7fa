// SPDX-License-Identifier: MIT
#include "version/VersionDataReader.h"

#include "version/ElfSectionFinder.h"
#include "version/PeVersionResourceFinder.h"
#include "version/VersionFileSource.h"
#include "version/VersionSectionName.h"

#include <cstring>

// Finds a file's version data by trying it as ELF first and as a PE image second, then hands out
// the size or the bytes. Each call opens the file and searches anew, so nothing is kept between
// them.
std::optional<VersionDataLocation> VersionDataReader::locate(VersionByteSource& source)
{
    if (auto found = ElfSectionFinder::find(source, kVersionSectionName))
        return found;
    return PeVersionResourceFinder::find(source);
}

quint32 VersionDataReader::dataSize(const QString& fileName)
{
    VersionFileSource file(fileName);
    if (!file.isOpen())
        return 0;
    const auto found = locate(file);
    return found ? found->size : 0;
}

bool VersionDataReader::readData(const QString& fileName, quint32 size, char* block)
{
    VersionFileSource file(fileName);
    if (!file.isOpen())
        return false;
    // The file may have changed since its size was asked for.
    const auto found = locate(file);
    if (!found)
        return false;
    // With room for 100 bytes and 60 found, 60 are copied and 40 zeroed; with 150 found, only the
    // first 100 are copied.
    const quint32 copied = qMin(size, found->size);
    if (!file.read(found->offset, block, copied))
        return false;
    std::memset(block + copied, 0, size - copied);
    return true;
}
