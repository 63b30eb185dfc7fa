// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the block lookup and to the ELF and PE readers,
// and the data that the readers find to the lookup again. The same bytes also
// go through a file, as the program reads its own executable: the readers
// must find the same range in the file as in memory, the data read from the
// file must be those bytes, and the whole load of the ten entries must give
// the file version found in memory.
#include "version/ElfSectionFinder.h"
#include "version/PeVersionResourceFinder.h"
#include "version/VersionBlock.h"
#include "version/VersionBufferSource.h"
#include "version/VersionDataReader.h"
#include "version/VersionFileSource.h"
#include "version/VersionSectionName.h"
#include "version/Versions.h"

#include <QByteArrayView>
#include <QString>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

void queryAll(QByteArrayView block)
{
    static const char16_t* const kPaths[] = {u"StringFileInfo\\040904E4\\CompanyName",
                                             u"StringFileInfo\\040904E4\\FileVersion",
                                             u"StringFileInfo\\040904E4\\OriginalFilename",
                                             u"StringFileInfo\\040904E4\\Comments",
                                             u"\\VarFileInfo\\Translation",
                                             u"StringFileInfo\\040904E4"};
    for (const char16_t* path : kPaths)
        (void)VersionBlock::queryText(block, QStringView(path));
}

void queryFound(QByteArrayView file, const std::optional<VersionDataLocation>& found)
{
    if (!found)
        return;
    // The readers promise a range inside the input; a wrong one fails here.
    if (found->offset > quint64(file.size()) ||
        found->size > quint64(file.size()) - found->offset || found->size > kMaxVersionDataSize)
        __builtin_trap();
    queryAll(file.sliced(static_cast<qsizetype>(found->offset), found->size));
}

bool sameLocation(const std::optional<VersionDataLocation>& a,
                  const std::optional<VersionDataLocation>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->offset == b->offset && a->size == b->size;
}

// One file in memory for the whole run, named through its descriptor: no
// disk in the way, and nothing left behind however the run ends.
const QString& inputFile(int& fd)
{
    static int file = -1;
    static const QString name = [] {
        file = ::memfd_create("versions_fuzz", MFD_CLOEXEC);
        if (file < 0)
            std::abort();
        return QStringLiteral("/proc/self/fd/%1").arg(file);
    }();
    fd = file;
    return name;
}

void writeInput(int fd, const std::uint8_t* data, std::size_t size)
{
    if (::ftruncate(fd, 0) != 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
}

void readThroughFile(QByteArrayView bytes, const std::uint8_t* data, std::size_t size,
                     const std::optional<VersionDataLocation>& inMemory)
{
    int fd = -1;
    const QString& name = inputFile(fd);
    writeInput(fd, data, size);

    VersionFileSource file(name);
    if (!file.isOpen() || file.size() != quint64(size))
        __builtin_trap();
    if (!sameLocation(VersionDataReader::locate(file), inMemory))
        __builtin_trap();

    const quint32 dataSize = VersionDataReader::dataSize(name);
    if (dataSize != (inMemory ? inMemory->size : 0))
        __builtin_trap();
    if (dataSize > 0) {
        const auto block = std::make_unique<char[]>(dataSize);
        if (!VersionDataReader::readData(name, dataSize, block.get()) ||
            std::memcmp(block.get(), bytes.data() + inMemory->offset, dataSize) != 0)
            __builtin_trap();
    }
    // The whole load from the file gives what the lookup in memory gives.
    QString expected = QStringLiteral("Not defined");
    if (dataSize > 0) {
        const auto block = bytes.sliced(static_cast<qsizetype>(inMemory->offset), dataSize);
        if (auto text = VersionBlock::queryText(block, u"StringFileInfo\\040904E4\\FileVersion"))
            expected = *text;
    }
    if (LoadVersionInfo(name).FileVersion != expected)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    queryAll(bytes);
    VersionBufferSource elf(bytes);
    const auto elfFound = ElfSectionFinder::find(elf, kVersionSectionName);
    queryFound(bytes, elfFound);
    VersionBufferSource pe(bytes);
    const auto peFound = PeVersionResourceFinder::find(pe);
    queryFound(bytes, peFound);
    readThroughFile(bytes, data, size, elfFound ? elfFound : peFound);
    return 0;
}
