// SPDX-License-Identifier: MIT
#include "ElfImageWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kProgBits = 1;
constexpr std::uint32_t kStringTable = 3;
constexpr std::uint64_t kAlloc = 2;

// Writes the low size bytes of v at a position, growing the buffer with zeros if it is too short.
// For v 0x1234 and size 2, big endian shifts by 8 then 0 and stores 12 34; little endian stores 34
// 12.
void putValue(Bytes& bytes, std::size_t at, std::uint64_t v, int size, bool bigEndian)
{
    if (bytes.size() < at + size)
        bytes.resize(at + size, 0);
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        bytes[at + i] = static_cast<std::uint8_t>(v >> shift);
    }
}

} // namespace

std::vector<std::uint8_t> ElfImageWriter::build(const std::vector<Section>& sections, bool elf64,
                                                bool bigEndian)
{
    Bytes bytes;
    auto put = [&](std::size_t at, std::uint64_t v, int size) {
        putValue(bytes, at, v, size, bigEndian);
    };
    const std::size_t headerSize = elf64 ? 64 : 52;
    const std::size_t entrySize = elf64 ? 64 : 40;
    bytes.assign(headerSize, 0);

    std::vector<std::size_t> offsets;
    for (const Section& s : sections) {
        // Padding comes before the offset is taken, so the recorded offset is where the contents
        // really start.
        while (bytes.size() % 8 != 0)
            bytes.push_back(0);
        offsets.push_back(bytes.size());
        bytes.insert(bytes.end(), s.bytes.begin(), s.bytes.end());
    }

    // The leading zero byte makes offset 0 the empty name, which the null section uses. A first
    // section ".a" then gets offset 1 and the next one 4.
    std::string names(1, '\0');
    std::vector<std::size_t> nameOffsets;
    for (const Section& s : sections) {
        nameOffsets.push_back(names.size());
        names += s.name;
        names += '\0';
    }
    const std::size_t namesName = names.size();
    names += ".shstrtab";
    names += '\0';
    const std::size_t namesOffset = bytes.size();
    bytes.insert(bytes.end(), names.begin(), names.end());
    while (bytes.size() % 8 != 0)
        bytes.push_back(0);

    const std::size_t table = bytes.size();
    const std::size_t count = sections.size() + 2; // null section first, names last
    // The zero fill is also what makes entry 0 a valid null section; nothing writes to it later.
    bytes.resize(table + count * entrySize, 0);

    auto putSection = [&](std::size_t index, std::size_t name, std::uint32_t type,
                          std::uint64_t flags, std::size_t offset, std::size_t size) {
        const std::size_t at = table + index * entrySize;
        // Flags, address, offset and size are one word each, so the size lands at 32 in the 64-bit
        // class and at 20 in the 32-bit one. The address stays zero.
        const int word = elf64 ? 8 : 4;
        put(at, name, 4);
        put(at + 4, type, 4);
        put(at + 8, flags, word);
        put(at + 8 + 2 * word, offset, word);
        put(at + 8 + 3 * word, size, word);
        put(at + 8 + 4 * word + 8, 1, word); // sh_addralign
    };
    // Indexes shift by one because the null section takes entry 0.
    for (std::size_t i = 0; i < sections.size(); ++i)
        putSection(i + 1, nameOffsets[i], kProgBits, kAlloc, offsets[i], sections[i].bytes.size());
    putSection(count - 1, namesName, kStringTable, 0, namesOffset, names.size());

    // e_ident, then the header fields that differ between the classes.
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = elf64 ? 2 : 1;
    bytes[5] = bigEndian ? 2 : 1;
    bytes[6] = 1;
    // The fields up to offset 20 sit at the same place in both classes; the later ones move
    // because addresses and offsets widen to 8 bytes.
    put(16, 1, 2);                                                    // ET_REL
    put(18, elf64 ? (bigEndian ? 21 : 62) : (bigEndian ? 20 : 3), 2); // ppc64, x86-64, ppc, i386
    put(20, 1, 4);
    if (elf64) {
        put(0x28, table, 8);
        put(0x34, headerSize, 2);
        put(0x3A, entrySize, 2);
        put(0x3C, count, 2);
        // The names section is the last entry, so its index is the count less one.
        put(0x3E, count - 1, 2);
    } else {
        put(0x20, table, 4);
        put(0x28, headerSize, 2);
        put(0x2E, entrySize, 2);
        put(0x30, count, 2);
        put(0x32, count - 1, 2);
    }
    return bytes;
}
