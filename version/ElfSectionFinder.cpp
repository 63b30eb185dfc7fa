// SPDX-License-Identifier: MIT
#include "version/ElfSectionFinder.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr quint8 kClass32 = 1;
constexpr quint8 kClass64 = 2;
constexpr quint8 kDataLittle = 1;
constexpr quint8 kDataBig = 2;
constexpr quint32 kSectionNoBits = 8;
constexpr quint16 kExtendedIndex = 0xFFFF; // SHN_XINDEX
// Bounds the search loop, and keeps index times entry size below 2^32, as the entry size is a
// 16-bit field.
constexpr quint64 kMaxSections = 0x10000;
constexpr std::size_t kMaxSectionName = 256;

struct SectionHeader
{
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

quint16 u16(const uchar* p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar* p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

quint64 u64(const uchar* p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
}

// Comparing with the space left avoids offset + size, which could wrap: offset 100 with size 2^64
// - 1 would sum to 99 and seem to fit.
bool withinFile(quint64 offset, quint64 size, quint64 fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

std::optional<SectionHeader> readSectionHeader(VersionByteSource& source, bool is64, bool bigEndian,
                                               quint64 tableOffset, quint64 entrySize,
                                               quint64 index)
{
    // index <= 2^16 and entrySize < 2^16, so only the addition can wrap.
    const quint64 at = tableOffset + index * entrySize;
    if (at < tableOffset)
        return std::nullopt;
    std::array<uchar, 64> raw{};
    // Only the fixed part of an entry is read. entrySize may be larger and serves purely as the
    // distance between entries.
    if (!source.read(at, raw.data(), is64 ? 64 : 40))
        return std::nullopt;
    const uchar* p = raw.data();
    SectionHeader s;
    s.name = u32(p, bigEndian);
    s.type = u32(p + 4, bigEndian);
    // Flags and address take 8 bytes each in the 64-bit class, so the fields after type stand
    // further on than in the 32-bit one.
    if (is64) {
        s.offset = u64(p + 24, bigEndian);
        s.size = u64(p + 32, bigEndian);
        s.link = u32(p + 40, bigEndian);
    } else {
        s.offset = u32(p + 16, bigEndian);
        s.size = u32(p + 20, bigEndian);
        s.link = u32(p + 24, bigEndian);
    }
    return s;
}

// Where the section table stands and how it is read, from the file header;
// extended numbering keeps the real count and string table index in
// section 0.
struct SectionTable
{
    bool is64 = false;
    bool bigEndian = false;
    quint64 offset = 0;
    quint64 entrySize = 0;
    quint64 count = 0;
    quint64 namesIndex = 0;

    std::optional<SectionHeader> header(VersionByteSource& source, quint64 index) const
    {
        return readSectionHeader(source, is64, bigEndian, offset, entrySize, index);
    }
};

std::optional<SectionTable> sectionTable(VersionByteSource& source)
{
    std::array<uchar, 64> header{};
    // 52 bytes are the whole 32-bit header and cover the identification bytes of both classes. The
    // 64 bytes of the other class are asked for only once the class is known, so a short 32-bit
    // file is not refused.
    if (!source.read(0, header.data(), 52))
        return std::nullopt;
    if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
        return std::nullopt;
    const quint8 elfClass = header[4];
    const quint8 data = header[5];
    if ((elfClass != kClass32 && elfClass != kClass64) || (data != kDataLittle && data != kDataBig))
        return std::nullopt;
    SectionTable t;
    t.is64 = elfClass == kClass64;
    t.bigEndian = data == kDataBig;
    const bool is64 = t.is64;
    const bool be = t.bigEndian;
    if (is64 && !source.read(0, header.data(), 64))
        return std::nullopt;

    const uchar* h = header.data();
    t.offset = is64 ? u64(h + 0x28, be) : u32(h + 0x20, be);
    t.entrySize = u16(h + (is64 ? 0x3A : 0x2E), be);
    t.count = u16(h + (is64 ? 0x3C : 0x30), be);
    t.namesIndex = u16(h + (is64 ? 0x3E : 0x32), be);
    // An entry size below the fixed header would make neighbouring entries overlap when read.
    if (t.offset == 0 || t.entrySize < (is64 ? 64u : 40u))
        return std::nullopt;

    // Offset and entry size are already checked, so section 0 can be read before the count is
    // known. Its size replaces a count of 0 and its link replaces an index of 0xFFFF, each
    // independently of the other.
    if (t.count == 0 || t.namesIndex == kExtendedIndex) {
        const auto first = t.header(source, 0);
        if (!first)
            return std::nullopt;
        if (t.count == 0)
            t.count = first->size;
        if (t.namesIndex == kExtendedIndex)
            t.namesIndex = first->link;
    }
    // Tested after the replacement, since section 0 can supply a count far beyond 16 bits. Later
    // code relies on namesIndex < count.
    if (t.count == 0 || t.count > kMaxSections || t.namesIndex >= t.count)
        return std::nullopt;
    return t;
}

// The first section of the name decides.
std::optional<VersionDataLocation> namedSection(VersionByteSource& source,
                                                const SectionTable& table,
                                                const SectionHeader& names,
                                                std::string_view sectionName)
{
    const quint64 fileSize = source.size();
    // find() refuses names of 256 characters or more, so name and zero fit the buffer below.
    const quint32 wanted = static_cast<quint32>(sectionName.size() + 1); // with its zero
    std::array<char, kMaxSectionName> name{};
    for (quint64 i = 0; i < table.count; ++i) {
        const auto s = table.header(source, i);
        if (!s)
            return std::nullopt;
        // The first test keeps the subtraction from wrapping. With a 20-byte string table, a name
        // at 15 leaves 5 bytes, too few for a wanted length of 6, so the section is skipped.
        if (s->name >= names.size || names.size - s->name < wanted)
            continue;
        // The sum cannot wrap, because find() has checked that the string table lies within the
        // file.
        if (!source.read(names.offset + s->name, name.data(), wanted))
            continue;
        // The zero must match too, or a search for ".rodata" would accept ".rodata1".
        if (std::memcmp(name.data(), sectionName.data(), sectionName.size()) != 0 ||
            name[sectionName.size()] != '\0')
            continue;
        // A NOBITS section has a size but no bytes in the file. An unusable match ends the search
        // instead of passing on to a later section of the same name.
        if (s->type == kSectionNoBits || s->size == 0 || s->size > kMaxVersionDataSize ||
            !withinFile(s->offset, s->size, fileSize))
            return std::nullopt;
        return VersionDataLocation{s->offset, static_cast<quint32>(s->size)};
    }
    return std::nullopt;
}

} // namespace

std::optional<VersionDataLocation> ElfSectionFinder::find(VersionByteSource& source,
                                                          std::string_view sectionName)
{
    // An empty name would match a section without a name, such as section 0.
    if (sectionName.empty() || sectionName.size() >= kMaxSectionName)
        return std::nullopt;
    const auto table = sectionTable(source);
    if (!table)
        return std::nullopt;
    const quint64 fileSize = source.size();
    // The product stays below 2^32 through the limits set in sectionTable, so the check sees the
    // true table size.
    if (!withinFile(table->offset, table->count * table->entrySize, fileSize))
        return std::nullopt;
    const auto names = table->header(source, table->namesIndex);
    if (!names || names->type == kSectionNoBits ||
        !withinFile(names->offset, names->size, fileSize))
        return std::nullopt;
    return namedSection(source, *table, *names, sectionName);
}
