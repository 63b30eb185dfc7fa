// SPDX-License-Identifier: MIT
#include "version/PeVersionResourceFinder.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

constexpr quint16 kMagicPe32 = 0x10B;
constexpr quint16 kMagicPe32Plus = 0x20B;
constexpr quint32 kResourceDirectoryIndex = 2;
constexpr quint32 kTypeVersion = 16; // RT_VERSION
constexpr quint32 kHighBit = 0x80000000u;
constexpr quint32 kSectionHeaderSize = 40;

constexpr quint32 kSectionsPerRead = 256;
constexpr quint32 kEntriesPerRead = 512;

struct SectionMapping
{
    quint32 virtualAddress = 0;
    quint32 length = 0; // bytes that the file really holds for the section
    quint32 rawOffset = 0;
};

// The sections by address, sorted once so that each lookup is a binary
// search. A loaded image has them in ascending order without overlap; where a
// file's sections overlap, each one ends where the next one begins, and of
// those that begin at the same address the first listed counts.
using SectionMap = std::vector<SectionMapping>;

SectionMap mapSections(std::vector<SectionMapping> sections)
{
    const auto byAddress = [](const SectionMapping& a, const SectionMapping& b) {
        return a.virtualAddress < b.virtualAddress;
    };
    std::stable_sort(sections.begin(), sections.end(), byAddress);
    const auto sameAddress = [](const SectionMapping& a, const SectionMapping& b) {
        return a.virtualAddress == b.virtualAddress;
    };
    sections.erase(std::unique(sections.begin(), sections.end(), sameAddress), sections.end());
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        sections[i].length =
            qMin(sections[i].length, sections[i + 1].virtualAddress - sections[i].virtualAddress);
    }
    return sections;
}

quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

// The bytes from an RVA to the end of its section: their file offset and count.
struct MappedBytes
{
    quint64 offset = 0;
    quint32 length = 0;
};

std::optional<MappedBytes> mapped(const SectionMap& sections, quint32 rva)
{
    auto s = std::upper_bound(sections.begin(), sections.end(), rva,
                              [](quint32 value, const SectionMapping& section) {
                                  return value < section.virtualAddress;
                              });
    if (s == sections.begin())
        return std::nullopt;
    --s;
    const quint32 inside = rva - s->virtualAddress;
    if (inside >= s->length)
        return std::nullopt;
    return MappedBytes{quint64(s->rawOffset) + inside, s->length - inside};
}

std::optional<quint64> fileOffset(const SectionMap& sections, quint32 rva, quint32 length)
{
    const auto at = mapped(sections, rva);
    if (!at || length > at->length)
        return std::nullopt;
    return at->offset;
}

bool readAtRva(VersionByteSource& source, const SectionMap& sections, quint32 rva, void* dest,
               quint32 length)
{
    const auto at = fileOffset(sections, rva, length);
    return at && source.read(*at, dest, length);
}

struct DirectoryEntry
{
    quint32 name;   // an id, or with the high bit a name string
    quint32 target; // with the high bit a subdirectory, else a data entry
};

std::optional<DirectoryEntry> directoryEntry(VersionByteSource& source, const SectionMap& sections,
                                             quint32 directoryRva, quint32 index)
{
    const quint64 at = quint64(directoryRva) + 16 + quint64(index) * 8;
    if (at > 0xFFFFFFFFu)
        return std::nullopt;
    std::array<uchar, 8> raw{};
    if (!readAtRva(source, sections, static_cast<quint32>(at), raw.data(), 8))
        return std::nullopt;
    return DirectoryEntry{u32(raw.data()), u32(raw.data() + 4)};
}

// The named entries come first, then the ids.
std::optional<std::pair<quint32, quint32>>
namedAndTotal(VersionByteSource& source, const SectionMap& sections, quint32 directoryRva)
{
    std::array<uchar, 16> raw{};
    if (!readAtRva(source, sections, directoryRva, raw.data(), 16))
        return std::nullopt;
    const quint32 named = u16(raw.data() + 12);
    return std::pair(named, named + u16(raw.data() + 14));
}

std::optional<DirectoryEntry> firstEntry(VersionByteSource& source, const SectionMap& sections,
                                         quint32 directoryRva)
{
    const auto counts = namedAndTotal(source, sections, directoryRva);
    if (!counts || counts->second == 0)
        return std::nullopt;
    return directoryEntry(source, sections, directoryRva, 0);
}

// Offsets in the directory tree count from the start of the resource directory.
std::optional<quint32> resolve(quint32 resourceRva, quint32 offset)
{
    const quint64 rva = quint64(resourceRva) + (offset & ~kHighBit);
    if (rva > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<quint32>(rva);
}

std::optional<quint32> subdirectory(quint32 resourceRva, const std::optional<DirectoryEntry>& entry)
{
    if (!entry || (entry->target & kHighBit) == 0)
        return std::nullopt;
    return resolve(resourceRva, entry->target);
}

// The subdirectory of the first version type among the root's id entries.
// The entries are read a block at a time, each block as much as both the
// section and the file hold; an entry that is not there ends the search.
std::optional<quint32> versionTypeDirectory(VersionByteSource& source, const SectionMap& sections,
                                            quint32 resourceRva)
{
    const auto root = namedAndTotal(source, sections, resourceRva);
    if (!root)
        return std::nullopt;
    std::array<uchar, std::size_t(kEntriesPerRead) * 8> block{};
    for (quint32 i = root->first; i < root->second;) {
        const quint64 rva = quint64(resourceRva) + 16 + quint64(i) * 8;
        if (rva > 0xFFFFFFFFu)
            return std::nullopt;
        const auto at = mapped(sections, static_cast<quint32>(rva));
        if (!at)
            return std::nullopt;
        const quint64 inFile = at->offset < source.size() ? source.size() - at->offset : 0;
        const quint32 count =
            static_cast<quint32>(std::min({quint64(root->second - i), quint64(kEntriesPerRead),
                                           qMin(quint64(at->length), inFile) / 8}));
        if (count == 0 || !source.read(at->offset, block.data(), count * 8))
            return std::nullopt;
        for (quint32 k = 0; k < count; ++k) {
            const uchar* raw = block.data() + std::size_t(k) * 8;
            const DirectoryEntry entry{u32(raw), u32(raw + 4)};
            if (entry.name != kTypeVersion)
                continue;
            if (const auto names = subdirectory(resourceRva, entry))
                return names;
        }
        i += count;
    }
    return std::nullopt;
}

// Where the section table stands and the resource directory's address, from
// the DOS, PE and optional headers.
struct ImageHeaders
{
    quint64 tableOffset;
    quint32 sectionCount;
    quint32 resourceRva;
};

std::optional<ImageHeaders> imageHeaders(VersionByteSource& source)
{
    std::array<uchar, 64> dos{};
    if (!source.read(0, dos.data(), 64) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    const quint64 peOffset = u32(dos.data() + 0x3C);

    std::array<uchar, 24> pe{};
    if (!source.read(peOffset, pe.data(), 24) || pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 ||
        pe[3] != 0)
        return std::nullopt;
    const quint32 sectionCount = u16(pe.data() + 6);
    const quint32 optionalSize = u16(pe.data() + 20);
    const quint64 optionalOffset = peOffset + 24;

    std::array<uchar, 240> optional{};
    const quint32 optionalRead = qMin<quint32>(optionalSize, optional.size());
    if (optionalRead < 2 || !source.read(optionalOffset, optional.data(), optionalRead))
        return std::nullopt;
    quint32 countOffset = 0;
    switch (u16(optional.data())) {
    case kMagicPe32:
        countOffset = 92;
        break;
    case kMagicPe32Plus:
        countOffset = 108;
        break;
    default:
        return std::nullopt;
    }
    const quint32 directoryOffset = countOffset + 4 + kResourceDirectoryIndex * 8;
    if (optionalRead < directoryOffset + 8 ||
        u32(optional.data() + countOffset) <= kResourceDirectoryIndex)
        return std::nullopt;
    const quint32 resourceRva = u32(optional.data() + directoryOffset);
    if (resourceRva == 0)
        return std::nullopt;
    return ImageHeaders{optionalOffset + optionalSize, sectionCount, resourceRva};
}

// The section table, read a block of headers at a time. The whole table must
// lie within the file (at most 65535 * 40 bytes).
std::optional<SectionMap> sectionTable(VersionByteSource& source, const ImageHeaders& headers)
{
    const quint64 tableOffset = headers.tableOffset;
    const quint32 sectionCount = headers.sectionCount;
    if (tableOffset > source.size() ||
        quint64(sectionCount) * kSectionHeaderSize > source.size() - tableOffset)
        return std::nullopt;
    std::vector<SectionMapping> table;
    table.reserve(sectionCount);
    std::array<uchar, std::size_t(kSectionsPerRead) * kSectionHeaderSize> raw{};
    for (quint32 i = 0; i < sectionCount;) {
        const quint32 count = qMin(sectionCount - i, kSectionsPerRead);
        if (!source.read(tableOffset + quint64(i) * kSectionHeaderSize, raw.data(),
                         count * kSectionHeaderSize))
            return std::nullopt;
        for (quint32 k = 0; k < count; ++k) {
            const uchar* header = raw.data() + std::size_t(k) * kSectionHeaderSize;
            const quint32 virtualSize = u32(header + 8);
            const quint32 rawSize = u32(header + 16);
            // Bytes past the virtual size are file alignment padding, not section data.
            const quint32 length = virtualSize != 0 ? qMin(virtualSize, rawSize) : rawSize;
            table.push_back({u32(header + 12), length, u32(header + 20)});
        }
        i += count;
    }
    return mapSections(std::move(table));
}

// The version type among the id entries, its first name, and that name's
// first language, which points to the data entry: a fixed depth of three.
std::optional<VersionDataLocation> versionData(VersionByteSource& source,
                                               const SectionMap& sections, quint32 resourceRva)
{
    const auto names = versionTypeDirectory(source, sections, resourceRva);
    if (!names)
        return std::nullopt;
    const auto languages = subdirectory(resourceRva, firstEntry(source, sections, *names));
    if (!languages)
        return std::nullopt;
    const auto language = firstEntry(source, sections, *languages);
    if (!language || (language->target & kHighBit) != 0)
        return std::nullopt;
    const auto dataEntryRva = resolve(resourceRva, language->target);
    if (!dataEntryRva)
        return std::nullopt;

    std::array<uchar, 16> dataEntry{};
    if (!readAtRva(source, sections, *dataEntryRva, dataEntry.data(), 16))
        return std::nullopt;
    const quint32 dataRva = u32(dataEntry.data());
    const quint32 dataSize = u32(dataEntry.data() + 4);
    if (dataSize == 0 || dataSize > kMaxVersionDataSize)
        return std::nullopt;
    const auto at = fileOffset(sections, dataRva, dataSize);
    if (!at || *at > source.size() || dataSize > source.size() - *at)
        return std::nullopt;
    return VersionDataLocation{*at, dataSize};
}

} // namespace

std::optional<VersionDataLocation> PeVersionResourceFinder::find(VersionByteSource& source)
{
    const auto headers = imageHeaders(source);
    if (!headers)
        return std::nullopt;
    const auto sections = sectionTable(source, *headers);
    if (!sections)
        return std::nullopt;
    return versionData(source, *sections, headers->resourceRva);
}
