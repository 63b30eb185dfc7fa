// SPDX-License-Identifier: MIT
#include "PeImageWriter.h"

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kResourceRva = 0x1000;
constexpr std::uint32_t kPeOffset = 0x40;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Stores little endian at a fixed position without growing the buffer, so the caller must have
// sized it beforehand.
void put16(Bytes& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(Bytes& out, std::size_t at, std::uint32_t v)
{
    put16(out, at, static_cast<std::uint16_t>(v));
    put16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}

void put64(Bytes& out, std::size_t at, std::uint64_t v)
{
    put32(out, at, static_cast<std::uint32_t>(v));
    put32(out, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// Rounds up to a multiple of a, which must not be zero: 0xBC with 0x200 gives 0x200, and 0x200
// stays as it is. The sum v + a - 1 must fit in 32 bits.
std::uint32_t alignUp(std::uint32_t v, std::uint32_t a)
{
    return (v + a - 1) / a * a;
}

// Resource directory header with a single id entry.
void putDirectory(Bytes& rsrc, std::size_t at, std::uint32_t id, std::uint32_t target)
{
    put16(rsrc, at + 14, 1); // NumberOfIdEntries
    put32(rsrc, at + 16, id);
    put32(rsrc, at + 20, target);
}

} // namespace

std::vector<std::uint8_t> PeImageWriter::build(const std::vector<std::uint8_t>& versionBlock,
                                               bool pe32Plus)
{
    // .rsrc: three directory levels of 24 bytes, the data entry, then the block.
    constexpr std::uint32_t kNames = 0x18;
    // Each offset follows from the one before: 0x18 + 24 is 0x30, another 24 gives 0x48, and the
    // 16-byte data entry ends at 0x58. Changing one part means moving all that follow.
    constexpr std::uint32_t kLanguages = 0x30;
    constexpr std::uint32_t kDataEntry = 0x48;
    constexpr std::uint32_t kData = 0x58;
    const auto blockSize = static_cast<std::uint32_t>(versionBlock.size());
    const std::uint32_t rsrcSize = kData + blockSize;
    Bytes rsrc(alignUp(rsrcSize, kFileAlignment), 0);
    // The high bit marks a target as a subdirectory; the language level leaves it clear because it
    // points to the data entry. These targets count from the start of .rsrc.
    putDirectory(rsrc, 0, 16, kHighBit | kNames);
    putDirectory(rsrc, kNames, 1, kHighBit | kLanguages);
    putDirectory(rsrc, kLanguages, 0x0409, kDataEntry);
    // Unlike the directory targets, this is an RVA: 0x1000 + 0x58 gives 0x1058.
    put32(rsrc, kDataEntry, kResourceRva + kData);
    put32(rsrc, kDataEntry + 4, blockSize);
    // An empty vector may return a null pointer, which memcpy must not get even for zero bytes.
    if (blockSize != 0)
        std::memcpy(rsrc.data() + kData, versionBlock.data(), blockSize);

    // The fixed part is 112 or 96 bytes, followed by 16 data directories of 8 bytes: 240 or 224.
    // The section table is placed by this size.
    const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
    const std::uint32_t headersSize = kFileAlignment;
    Bytes out(headersSize, 0);
    out[0] = 'M';
    out[1] = 'Z';
    put32(out, 0x3C, kPeOffset);

    std::size_t at = kPeOffset;
    std::memcpy(out.data() + at, "PE\0\0", 4);
    put16(out, at + 4, pe32Plus ? 0x8664 : 0x014C); // x86-64 or i386
    put16(out, at + 6, 1);                          // NumberOfSections
    put16(out, at + 20, optionalSize);
    put16(out, at + 22, pe32Plus ? 0x0022 : 0x0102); // executable, large address / 32-bit

    const std::size_t opt = at + 24;
    // The image size counts whole memory pages: a 100-byte block makes rsrcSize 0xBC, rounded to
    // 0x1000, so the image spans 0x2000.
    const std::uint32_t imageSize = kResourceRva + alignUp(rsrcSize, kSectionAlignment);
    put16(out, opt, pe32Plus ? 0x20B : 0x10B);
    put32(out, opt + 8, static_cast<std::uint32_t>(rsrc.size())); // SizeOfInitializedData
    put32(out, opt + 32, kSectionAlignment);
    put32(out, opt + 36, kFileAlignment);
    put16(out, opt + 40, 6); // operating system and subsystem version 6.0
    put16(out, opt + 48, 6);
    put32(out, opt + 56, imageSize);
    put32(out, opt + 60, headersSize);
    put16(out, opt + 68, 2); // Windows GUI
    std::size_t directories = 0;
    if (pe32Plus) {
        // The image base and the stack and heap sizes are 8 bytes wide here and 4 in the other
        // branch, which shifts the directory count and the directories.
        put64(out, opt + 24, 0x140000000ull);
        put64(out, opt + 72, 0x100000);
        put64(out, opt + 80, 0x1000);
        put64(out, opt + 88, 0x100000);
        put64(out, opt + 96, 0x1000);
        put32(out, opt + 108, 16);
        directories = opt + 112;
    } else {
        put32(out, opt + 28, 0x400000);
        put32(out, opt + 72, 0x100000);
        put32(out, opt + 76, 0x1000);
        put32(out, opt + 80, 0x100000);
        put32(out, opt + 84, 0x1000);
        put32(out, opt + 92, 16);
        directories = opt + 96;
    }
    // Entry 2 of the data directories is the resource table.
    put32(out, directories + 2 * 8, kResourceRva);
    put32(out, directories + 2 * 8 + 4, rsrcSize);

    const std::size_t section = opt + optionalSize;
    std::memcpy(out.data() + section, ".rsrc\0\0\0", 8);
    // The virtual size is the exact length, while the raw size below includes the padding to the
    // file alignment.
    put32(out, section + 8, rsrcSize);
    put32(out, section + 12, kResourceRva);
    put32(out, section + 16, static_cast<std::uint32_t>(rsrc.size()));
    put32(out, section + 20, headersSize);
    put32(out, section + 36, 0x40000040); // initialised data, readable

    // The buffer is still exactly headersSize long, so the section lands at the raw offset written
    // in its header.
    out.insert(out.end(), rsrc.begin(), rsrc.end());
    return out;
}
