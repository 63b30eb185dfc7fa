// SPDX-License-Identifier: MIT
#include "VersionFixtures.h"

#include "ElfImageWriter.h"
#include "version/ElfSectionFinder.h"
#include "version/VersionBufferSource.h"
#include "version/VersionSectionName.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ElfVariant
{
    bool elf64;
    bool bigEndian;
};

constexpr ElfVariant kVariants[] = {{true, false}, {true, true}, {false, false}, {false, true}};

// Field offsets of the header and of a section header, by class.
struct ElfLayout
{
    // The header offsets count from the start of the file, the section fields from the start of a
    // section header. word is the width of the fields that grow with the class; the entry size,
    // the section count and the name table index take 2 bytes in both.
    explicit ElfLayout(const ElfVariant& v)
        : variant(v), word(v.elf64 ? 8 : 4), shoff(v.elf64 ? 0x28 : 0x20),
          shentsize(v.elf64 ? 0x3A : 0x2E), shnum(v.elf64 ? 0x3C : 0x30),
          shstrndx(v.elf64 ? 0x3E : 0x32), entry(v.elf64 ? 64 : 40), offsetField(v.elf64 ? 24 : 16),
          sizeField(v.elf64 ? 32 : 20), linkField(v.elf64 ? 40 : 24)
    {}

    ElfVariant variant;
    int word, shoff, shentsize, shnum, shstrndx, entry, offsetField, sizeField, linkField;

    // Adds bytes from the most significant down, so little-endian starts at the far end: 34 12
    // reads as 0x12, then 0x1234. The quint8 cast keeps a byte above 0x7F from spreading its sign
    // bits over the value.
    quint64 get(const QByteArray& b, qsizetype at, int size) const
    {
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const int index = variant.bigEndian ? i : size - 1 - i;
            v = v << 8 | static_cast<quint8>(b[at + index]);
        }
        return v;
    }
    // Overwrites size bytes that must already be there and drops the bits of v above them: 0x1234
    // in two bytes is 12 34 big-endian and 34 12 little-endian.
    void put(QByteArray& b, qsizetype at, quint64 v, int size) const
    {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (variant.bigEndian ? size - 1 - i : i);
            b[at + i] = static_cast<char>(v >> shift);
        }
    }
    // Reads the table offset from the bytes themselves, so a mutation that changes that offset
    // must not look up a section afterwards.
    qsizetype section(const QByteArray& b, int index) const
    {
        return static_cast<qsizetype>(get(b, shoff, word)) + index * entry;
    }
};

// Section 0 is null, 1 ".text", 2 the version data, 3 ".comment", 4 the names.
constexpr int kVersionIndex = 2;
constexpr int kNamesIndex = 4;

QByteArray image(const ElfVariant& v, const std::string& versionName = kVersionSectionName)
{
    return VersionFixtures::bytes(ElfImageWriter::build(
        {{".text", {0xC3}},
         {versionName, VersionFixtures::vector(VersionFixtures::standardBlock())},
         {".comment", {'x', 0}}},
        v.elf64, v.bigEndian));
}

// Returns what the found range covers in the file, so the tests compare contents rather than an
// offset. mid() cuts a range at the end of the file, so one reaching past it would fail the
// comparison.
std::optional<QByteArray> sectionBytes(const QByteArray& file)
{
    VersionBufferSource source(file);
    const auto found = ElfSectionFinder::find(source, kVersionSectionName);
    if (!found)
        return std::nullopt;
    return file.mid(static_cast<qsizetype>(found->offset), found->size);
}

std::string describe(const ElfVariant& v)
{
    return std::string(v.elf64 ? "ELF64" : "ELF32") +
           (v.bigEndian ? " big-endian" : " little-endian");
}

TEST(ElfSectionFinderTest, FindsTheSectionInEveryClassAndByteOrder)
{
    for (const ElfVariant& v : kVariants) {
        SCOPED_TRACE(describe(v));
        EXPECT_EQ(sectionBytes(image(v)), VersionFixtures::standardBlock());
    }
}

TEST(ElfSectionFinderTest, NamesMustMatchExactly)
{
    // One letter short, one character too long and another case each catch a comparison that is
    // too loose in that respect.
    for (const char* name : {".vornic_versio", ".vornic_version2", ".VORNIC_VERSION", ".data"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sectionBytes(image(kVariants[0], name)), std::nullopt);
    }
}

TEST(ElfSectionFinderTest, OtherFormatsAreNoElf)
{
    // The literal is split because E is a hex digit and would become part of the \x7F escape. The
    // long text has room for a header and has to fail on its first bytes; the last item is version
    // data without an ELF file around it.
    for (const QByteArray& bytes :
         {QByteArray(),
          QByteArray("\x7F"
                     "ELF"),
          QByteArray("plain text, long enough to fill an ELF header of 64 bytes.............."),
          VersionFixtures::standardBlock()}) {
        EXPECT_EQ(sectionBytes(bytes), std::nullopt);
    }
}

TEST(ElfSectionFinderTest, EveryTruncationGivesNothing)
{
    for (const ElfVariant& v : kVariants) {
        SCOPED_TRACE(describe(v));
        const QByteArray file = image(v);
        // Stops one byte short of the whole file. Even that prefix must fail, so something the
        // finder needs reaches to the last byte.
        for (qsizetype size = 0; size < file.size(); ++size)
            ASSERT_EQ(sectionBytes(file.left(size)), std::nullopt) << size;
    }
}

struct ElfMutation
{
    const char* name;
    std::function<void(QByteArray&, const ElfLayout&)> mutate;
    bool found;
};

// GoogleTest finds this through the argument's namespace and would otherwise print the parameter
// as raw bytes.
void PrintTo(const ElfMutation& m, std::ostream* os)
{
    *os << m.name;
}

class ElfSectionMutationTest : public ::testing::TestWithParam<ElfMutation>
{
};

TEST_P(ElfSectionMutationTest, FindsTheSectionOnlyWhenAllStillFits)
{
    for (const ElfVariant& v : kVariants) {
        SCOPED_TRACE(describe(v));
        const ElfLayout layout(v);
        QByteArray file = image(v);
        GetParam().mutate(file, layout);
        const auto bytes = sectionBytes(file);
        if (GetParam().found)
            EXPECT_EQ(bytes, VersionFixtures::standardBlock());
        else
            EXPECT_EQ(bytes, std::nullopt);
    }
}

// Sets one field of a section header.
auto sectionField(int index, int ElfLayout::*field, quint64 value)
{
    // Uses a pointer to a layout member instead of a number, as the offset is known only when the
    // lambda runs with the layout of a variant.
    return [=](QByteArray& b, const ElfLayout& l) {
        l.put(b, l.section(b, index) + l.*field, value, l.word);
    };
}

// Sets one field of the file header; a size of 0 stands for the class's word.
auto headerField(int ElfLayout::*field, quint64 value, int size)
{
    return [=](QByteArray& b, const ElfLayout& l) {
        l.put(b, l.*field, value, size == 0 ? l.word : size);
    };
}

// Each entry alters a good file; the true ones use ELF's extended numbering and must still be
// found. The wrapping offset is 2^64 - 9 in the 64-bit class, where adding a table of 5 * 64 = 320
// bytes would overflow to 311 and look in range; the 32-bit class keeps the low half, 0xFFFFFFF7.
INSTANTIATE_TEST_SUITE_P(
    Mutations, ElfSectionMutationTest,
    ::testing::Values(
        ElfMutation{"UnknownClass", [](QByteArray& b, const ElfLayout&) { b[4] = 3; }, false},
        ElfMutation{"UnknownByteOrder", [](QByteArray& b, const ElfLayout&) { b[5] = 0; }, false},
        ElfMutation{"NoSectionTable", headerField(&ElfLayout::shoff, 0, 0), false},
        ElfMutation{
            "SectionTablePastTheEnd",
            [](QByteArray& b, const ElfLayout& l) { l.put(b, l.shoff, b.size() + 8, l.word); },
            false},
        ElfMutation{
            "SectionTableOffsetWraps",
            [](QByteArray& b, const ElfLayout& l) { l.put(b, l.shoff, ~quint64(0) - 8, l.word); },
            false},
        ElfMutation{"EntrySizeTooSmall", headerField(&ElfLayout::shentsize, 16, 2), false},
        ElfMutation{"SectionCountPastTheEnd", headerField(&ElfLayout::shnum, 0xFFFE, 2), false},
        ElfMutation{"NameTableIndexOutOfRange", headerField(&ElfLayout::shstrndx, 5, 2), false},
        ElfMutation{"NameTablePastTheEnd",
                    sectionField(kNamesIndex, &ElfLayout::sizeField, 0x7FFFFFFF), false},
        ElfMutation{"NameTableOffsetPastTheEnd",
                    sectionField(kNamesIndex, &ElfLayout::offsetField, 0x7FFFFFF0), false},
        ElfMutation{"NameOffsetPastTheNameTable",
                    [](QByteArray& b, const ElfLayout& l) {
                        // The name offset is the first field of a section header and has 4 bytes
                        // in both classes, so this doesn't use word.
                        l.put(b, l.section(b, kVersionIndex), 0x10000, 4);
                    },
                    false},
        ElfMutation{"DataOffsetPastTheEnd",
                    sectionField(kVersionIndex, &ElfLayout::offsetField, 0x7FFFFFF0), false},
        ElfMutation{"DataSizePastTheEnd",
                    sectionField(kVersionIndex, &ElfLayout::sizeField, 0x10000), false},
        ElfMutation{"DataSizeAboveTheCap",
                    sectionField(kVersionIndex, &ElfLayout::sizeField, 0x10001), false},
        ElfMutation{"DataSizeZero", sectionField(kVersionIndex, &ElfLayout::sizeField, 0), false},
        ElfMutation{"SectionWithoutFileData",
                    [](QByteArray& b, const ElfLayout& l) {
                        // Such a section takes no room in the file, so its offset and size don't
                        // describe bytes that could be returned.
                        l.put(b, l.section(b, kVersionIndex) + 4, 8, 4); // SHT_NOBITS
                    },
                    false},
        ElfMutation{"ExtendedSectionCount",
                    [](QByteArray& b, const ElfLayout& l) {
                        // A header count of 0 with a table present sends the reader to the size
                        // field of section 0, here 4 + 1 = 5.
                        l.put(b, l.shnum, 0, 2);
                        l.put(b, l.section(b, 0) + l.sizeField, kNamesIndex + 1, l.word);
                    },
                    true},
        ElfMutation{"ExtendedSectionCountTooLarge",
                    [](QByteArray& b, const ElfLayout& l) {
                        l.put(b, l.shnum, 0, 2);
                        l.put(b, l.section(b, 0) + l.sizeField, 0xFFFFFFFF, l.word);
                    },
                    false},
        ElfMutation{"ExtendedNameTableIndex",
                    [](QByteArray& b, const ElfLayout& l) {
                        // 0xFFFF says that the index is in the link field of section 0.
                        l.put(b, l.shstrndx, 0xFFFF, 2);
                        // The link field has 4 bytes in both classes; writing 8 in the 64-bit
                        // class would spill into the field behind it.
                        l.put(b, l.section(b, 0) + l.linkField, kNamesIndex, 4);
                    },
                    true}),
    [](const ::testing::TestParamInfo<ElfMutation>& info) { return std::string(info.param.name); });

} // namespace
