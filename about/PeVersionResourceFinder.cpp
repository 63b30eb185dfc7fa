/*
 * Walks the headers, section table and three-level resource tree of a PE image and yields the file
 * offset and size of its version data, which it does not read itself. find() goes from the top
 * down, each step supplying the offset or RVA for the next. The tree is addressed by RVA, so the
 * section mappings must be built before the first directory is read; the helpers use them to turn
 * an RVA into a file offset. A failed read or a value out of range ends the search with an empty
 * result.
 */
#include "about/PeVersionResourceFinder.h"

#include <QtEndian>

#include <array>
#include <vector>

namespace {

constexpr quint16 kMagicPe32 = 0x10B;
constexpr quint16 kMagicPe32Plus = 0x20B;
constexpr quint32 kResourceDirectoryIndex = 2;
constexpr quint32 kTypeVersion = 16; // RT_VERSION
constexpr quint32 kHighBit = 0x80000000u;
constexpr quint32 kSectionHeaderSize = 40;

struct SectionMapping
{
    quint32 virtualAddress = 0;
    quint32 length = 0; // bytes that the file really holds for the section
    quint32 rawOffset = 0;
};

// Reading byte by byte from a uchar pointer needs no alignment and gives the same value on a
// big-endian host.
quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

// The range must lie wholly inside one section's file-backed bytes. With virtualAddress 0x1000,
// length 0x200 and rawOffset 0x400, RVA 0x1010 for 16 bytes gives 0x410; RVA 0x11F8 for 16 bytes
// gives nothing, as 8 bytes remain there.
std::optional<quint64> fileOffset(const std::vector<SectionMapping>& sections, quint32 rva,
                                  quint32 length)
{
    for (const SectionMapping& s : sections) {
        if (rva < s.virtualAddress)
            continue;
        const quint32 inside = rva - s.virtualAddress;
        // The first test keeps the subtraction in the second from wrapping; adding inside and
        // length instead could overflow 32 bits.
        if (inside < s.length && length <= s.length - inside)
            return quint64(s.rawOffset) + inside;
    }
    return std::nullopt;
}

bool readAtRva(VersionByteSource& source, const std::vector<SectionMapping>& sections, quint32 rva,
               void* dest, quint32 length)
{
    const auto at = fileOffset(sections, rva, length);
    return at && source.read(*at, dest, length);
}

// One entry of a resource directory: its name or id, and where it points,
// both as stored (high bits still set).
std::optional<std::array<quint32, 2>> directoryEntry(VersionByteSource& source,
                                                     const std::vector<SectionMapping>& sections,
                                                     quint32 directoryRva, quint32 index)
{
    // Entries of 8 bytes follow the 16-byte directory header, so index 2 lies 32 bytes in. The sum
    // is made in 64 bits so that a large RVA is refused rather than wrapped round to a low one.
    const quint64 at = quint64(directoryRva) + 16 + quint64(index) * 8;
    if (at > 0xFFFFFFFFu)
        return std::nullopt;
    std::array<uchar, 8> raw{};
    if (!readAtRva(source, sections, static_cast<quint32>(at), raw.data(), 8))
        return std::nullopt;
    return std::array<quint32, 2>{u32(raw.data()), u32(raw.data() + 4)};
}

// Named and id entries of a directory; the ids follow the names.
std::optional<std::array<quint32, 2>> directoryCounts(VersionByteSource& source,
                                                      const std::vector<SectionMapping>& sections,
                                                      quint32 directoryRva)
{
    std::array<uchar, 16> raw{};
    if (!readAtRva(source, sections, directoryRva, raw.data(), 16))
        return std::nullopt;
    // Both counts are 16-bit values widened to 32, so callers can add them without overflow.
    return std::array<quint32, 2>{u16(raw.data() + 12), u16(raw.data() + 14)};
}

// The RVA of a subdirectory an entry points to, relative offsets resolved.
std::optional<quint32> subdirectory(quint32 resourceRva, quint32 target)
{
    // The high bit marks a subdirectory; the other 31 bits count from the start of the resource
    // tree, not from the directory holding the entry. With resourceRva 0x3000, target 0x80000018
    // gives 0x3018.
    if ((target & kHighBit) == 0)
        return std::nullopt;
    const quint64 rva = quint64(resourceRva) + (target & ~kHighBit);
    if (rva > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<quint32>(rva);
}

} // namespace

std::optional<VersionDataLocation> PeVersionResourceFinder::find(VersionByteSource& source)
{
    std::array<uchar, 64> dos{};
    if (!source.read(0, dos.data(), 64) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    // Held in 64 bits, so the header offsets added to it below cannot wrap, whatever the file
    // says.
    const quint64 peOffset = u32(dos.data() + 0x3C);

    std::array<uchar, 24> pe{};
    if (!source.read(peOffset, pe.data(), 24) || pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 ||
        pe[3] != 0)
        return std::nullopt;
    const quint32 sectionCount = u16(pe.data() + 6);
    const quint32 optionalSize = u16(pe.data() + 20);
    const quint64 optionalOffset = peOffset + 24;

    std::array<uchar, 240> optional{};
    // A longer optional header is read up to the buffer's 240 bytes, a shorter one as far as it
    // goes; whether that reaches the resource entry is tested below.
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
    // The entry count is followed by 8-byte directory entries. For PE32 the resource entry starts
    // at 92 + 4 + 16 = 112, for PE32+ at 108 + 4 + 16 = 128.
    const quint32 directoryOffset = countOffset + 4 + kResourceDirectoryIndex * 8;
    if (optionalRead < directoryOffset + 8 ||
        u32(optional.data() + countOffset) <= kResourceDirectoryIndex)
        return std::nullopt;
    const quint32 resourceRva = u32(optional.data() + directoryOffset);
    if (resourceRva == 0)
        return std::nullopt;

    // The section table is at most 65535 * 40 bytes; it is read only where the file holds it.
    const quint64 tableOffset = optionalOffset + optionalSize;
    // The first comparison must come first: with a table offset past the end, the unsigned
    // subtraction would wrap to a huge size. It also bounds the reserve below by what the file can
    // hold.
    if (tableOffset > source.size() ||
        quint64(sectionCount) * kSectionHeaderSize > source.size() - tableOffset)
        return std::nullopt;
    std::vector<SectionMapping> sections;
    sections.reserve(sectionCount);
    for (quint32 i = 0; i < sectionCount; ++i) {
        std::array<uchar, kSectionHeaderSize> raw{};
        if (!source.read(tableOffset + quint64(i) * kSectionHeaderSize, raw.data(), raw.size()))
            return std::nullopt;
        // The smaller of the two sizes counts: virtual 0x3000 with raw 0x400 maps 0x400 bytes,
        // since the rest exists in memory alone. A virtual size of 0 leaves the raw size to
        // decide.
        const quint32 virtualSize = u32(raw.data() + 8);
        const quint32 rawSize = u32(raw.data() + 16);
        // Bytes past the virtual size are file alignment padding, not section data.
        const quint32 length = virtualSize != 0 ? qMin(virtualSize, rawSize) : rawSize;
        sections.push_back({u32(raw.data() + 12), length, u32(raw.data() + 20)});
    }

    // Level 1: the version type among the id entries.
    const auto rootCounts = directoryCounts(source, sections, resourceRva);
    if (!rootCounts)
        return std::nullopt;
    std::optional<quint32> names;
    const quint32 rootEntries = (*rootCounts)[0] + (*rootCounts)[1];
    // Starting at the count of named entries skips them: with 1 name and 3 ids the loop looks at
    // indexes 1 to 3. A version entry that is no subdirectory leaves names empty, and the search
    // goes on.
    for (quint32 i = (*rootCounts)[0]; i < rootEntries && !names; ++i) {
        const auto entry = directoryEntry(source, sections, resourceRva, i);
        if (!entry)
            return std::nullopt;
        if ((*entry)[0] == kTypeVersion)
            names = subdirectory(resourceRva, (*entry)[1]);
    }
    if (!names)
        return std::nullopt;

    // Level 2: the first name; level 3: its first language, which points to the data entry.
    std::optional<quint32> languages;
    const auto nameCounts = directoryCounts(source, sections, *names);
    // Entry 0 may be a name or an id, so both counts together decide whether it exists.
    if (!nameCounts || (*nameCounts)[0] + (*nameCounts)[1] == 0)
        return std::nullopt;
    const auto nameEntry = directoryEntry(source, sections, *names, 0);
    if (!nameEntry || !(languages = subdirectory(resourceRva, (*nameEntry)[1])))
        return std::nullopt;
    const auto languageCounts = directoryCounts(source, sections, *languages);
    if (!languageCounts || (*languageCounts)[0] + (*languageCounts)[1] == 0)
        return std::nullopt;
    const auto languageEntry = directoryEntry(source, sections, *languages, 0);
    // At this level the high bit must be clear: the entry has to point to a data entry, not to a
    // further directory.
    if (!languageEntry || ((*languageEntry)[1] & kHighBit) != 0)
        return std::nullopt;
    const quint64 dataEntryRva = quint64(resourceRva) + (*languageEntry)[1];
    if (dataEntryRva > 0xFFFFFFFFu)
        return std::nullopt;

    std::array<uchar, 16> dataEntry{};
    if (!readAtRva(source, sections, static_cast<quint32>(dataEntryRva), dataEntry.data(), 16))
        return std::nullopt;
    // Unlike the offsets inside the tree, this is a full RVA, so resourceRva is not added.
    const quint32 dataRva = u32(dataEntry.data());
    const quint32 dataSize = u32(dataEntry.data() + 4);
    if (dataSize == 0 || dataSize > kMaxVersionDataSize)
        return std::nullopt;
    // The section lengths come from the headers, which may claim more than the file holds, so the
    // mapped range is checked against the real size as well.
    const auto at = fileOffset(sections, dataRva, dataSize);
    if (!at || *at > source.size() || dataSize > source.size() - *at)
        return std::nullopt;
    return VersionDataLocation{*at, dataSize};
}
