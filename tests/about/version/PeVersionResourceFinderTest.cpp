/*
 * Builds small PE files in memory, in PE32 and PE32+ form, and checks that the finder returns
 * exactly the version block placed in them, or nothing once the file is cut short or a header or
 * resource field is spoiled. image() makes the file, PeLayout tells where the field to damage
 * lies, and resourceBytes() runs the finder and cuts out the range it reports. The damage cases
 * form a table of named functions, each run against both formats. The offsets mirror what
 * PeImageWriter writes, so a change to its layout has to be made here too.
 */
#include "VersionFixtures.h"

#include "PeImageWriter.h"
#include "about/PeVersionResourceFinder.h"
#include "about/VersionBufferSource.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Where our PE writer puts things: the headers, and .rsrc at file offset
// 0x200 (RVA 0x1000) with the type, name and language directories, the data
// entry and the block.
struct PeLayout
{
    // The formats agree up to the optional header. Inside it PE32+ has wider fields, so the
    // directory count sits 108 bytes in, not 92. The resource directory is the third, after the
    // 4-byte count and two 8-byte entries: 0x58 + 92 + 20 = 0xC8 for PE32 and 0xD8 for PE32+.
    explicit PeLayout(bool pe32Plus)
        : rvaCount(kOptional + (pe32Plus ? 108 : 92)), resourceDirectory(rvaCount + 4 + 16),
          section(kOptional + (pe32Plus ? 240 : 224))
    {}

    static constexpr qsizetype kLfanew = 0x3C;
    static constexpr qsizetype kSectionCount = 0x46;
    static constexpr qsizetype kOptionalSize = 0x54;
    static constexpr qsizetype kOptional = 0x58;
    static constexpr qsizetype kRoot = 0x200;
    // A resource directory is a 16-byte header plus 8 bytes an entry, so one with a single entry
    // takes 0x18 bytes and the next level follows at once.
    static constexpr qsizetype kNames = kRoot + 0x18;
    static constexpr qsizetype kLanguages = kRoot + 0x30;
    static constexpr qsizetype kDataEntry = kRoot + 0x48;

    // Must stay declared before resourceDirectory, which is computed from it: members are
    // initialised in this order.
    qsizetype rvaCount;
    qsizetype resourceDirectory;
    qsizetype section;
};

QByteArray image(bool pe32Plus)
{
    return VersionFixtures::bytes(
        PeImageWriter::build(VersionFixtures::vector(VersionFixtures::standardBlock()), pe32Plus));
}

std::optional<QByteArray> resourceBytes(const QByteArray& file)
{
    VersionBufferSource source(file);
    const auto found = PeVersionResourceFinder::find(source);
    if (!found)
        return std::nullopt;
    // The offset counts from the start of the file and is no RVA, so it indexes the bytes
    // directly.
    return file.mid(static_cast<qsizetype>(found->offset), found->size);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    // data() detaches a shared array, so only the caller's copy changes. The four bytes from the
    // given offset must lie inside it.
    qToLittleEndian<quint32>(v, b.data() + at);
}

TEST(PeVersionResourceFinderTest, FindsTheResourceInPe32AndPe32Plus)
{
    for (bool pe32Plus : {false, true}) {
        SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
        EXPECT_EQ(resourceBytes(image(pe32Plus)), VersionFixtures::standardBlock());
    }
}

TEST(PeVersionResourceFinderTest, EveryTruncationGivesNothing)
{
    for (bool pe32Plus : {false, true}) {
        const QByteArray file = image(pe32Plus);
        // The block starts 0x58 into .rsrc: the data entry at 0x48 plus its 16 bytes.
        const qsizetype blockEnd = PeLayout::kRoot + 0x58 + VersionFixtures::standardBlock().size();
        // The last size tried lacks one byte of the block. ASSERT stops at the first size that
        // fails instead of reporting every one after it.
        for (qsizetype size = 0; size < blockEnd; ++size)
            ASSERT_EQ(resourceBytes(file.left(size)), std::nullopt) << size;
    }
}

struct PeMutation
{
    const char* name;
    std::function<void(QByteArray&, const PeLayout&)> mutate;
};

// Googletest picks this up by argument-dependent lookup and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const PeMutation& m, std::ostream* os)
{
    *os << m.name;
}

class PeResourceMutationTest : public ::testing::TestWithParam<PeMutation>
{
};

TEST_P(PeResourceMutationTest, GivesNothing)
{
    for (bool pe32Plus : {false, true}) {
        SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
        QByteArray file = image(pe32Plus);
        GetParam().mutate(file, PeLayout(pe32Plus));
        EXPECT_EQ(resourceBytes(file), std::nullopt);
    }
}

// Takes a pointer to member because the offset depends on the format, known only when the test
// passes its PeLayout. For section plus 8 the write lands at 0x140 in PE32 and at 0x150 in PE32+.
auto at32(qsizetype PeLayout::*field, qsizetype plus, quint32 value)
{
    return [=](QByteArray& b, const PeLayout& l) { put32(b, l.*field + plus, value); };
}

auto fixed32(qsizetype offset, quint32 value)
{
    return [=](QByteArray& b, const PeLayout&) { put32(b, offset, value); };
}

// In a directory entry the high bit of the first word marks a name and that of the second a
// subdirectory. So 0x80000010 is not the numeric type 16, and 0x18 without the bit calls the name
// directory data. A virtual size of 0x60 leaves 8 bytes of a block that starts at 0x58.
INSTANTIATE_TEST_SUITE_P(
    Mutations, PeResourceMutationTest,
    ::testing::Values(
        PeMutation{"NoDosSignature", [](QByteArray& b, const PeLayout&) { b[1] = 'X'; }},
        PeMutation{"PeHeaderPastTheEnd", fixed32(PeLayout::kLfanew, 0xFFFFFFF0)},
        PeMutation{"NoPeSignature", [](QByteArray& b, const PeLayout&) { b[0x41] = 'X'; }},
        PeMutation{"UnknownOptionalHeader",
                   [](QByteArray& b, const PeLayout&) { b[PeLayout::kOptional] = 0x07; }},
        PeMutation{"OptionalHeaderTooShortForResources",
                   [](QByteArray& b, const PeLayout&) {
                       // 96 bytes end right after the directory count in PE32 (92 + 4) and before
                       // it in PE32+, so the resource entry is outside the header in both.
                       qToLittleEndian<quint16>(96, b.data() + PeLayout::kOptionalSize);
                   }},
        PeMutation{"OnlyTwoDataDirectories", at32(&PeLayout::rvaCount, 0, 2)},
        PeMutation{"NoResourceDirectory", at32(&PeLayout::resourceDirectory, 0, 0)},
        PeMutation{"ResourceOutsideEverySection", at32(&PeLayout::resourceDirectory, 0, 0x5000)},
        PeMutation{"SectionTablePastTheEnd",
                   [](QByteArray& b, const PeLayout&) {
                       // 65535 section headers of 40 bytes each claim over 2.6 million bytes.
                       qToLittleEndian<quint16>(0xFFFF, b.data() + PeLayout::kSectionCount);
                   }},
        PeMutation{"SectionDataPastTheEnd", at32(&PeLayout::section, 20, 0x7FFFFF00)},
        PeMutation{"VirtualSizeCutsTheData", at32(&PeLayout::section, 8, 0x60)},
        PeMutation{"NoVersionType", fixed32(PeLayout::kRoot + 16, 15)},
        PeMutation{"VersionTypeOnlyAsName", fixed32(PeLayout::kRoot + 16, 0x80000010)},
        PeMutation{"ManyTypesNoneOfThemVersion",
                   [](QByteArray& b, const PeLayout&) {
                       // Only one real entry follows this header; the false count claims the bytes
                       // after it as entries too.
                       qToLittleEndian<quint16>(0xFFFF, b.data() + PeLayout::kRoot + 14);
                       put32(b, PeLayout::kRoot + 16, 15);
                   }},
        PeMutation{"TypePointsToData", fixed32(PeLayout::kRoot + 20, 0x18)},
        PeMutation{"TypeDirectoryFarAway", fixed32(PeLayout::kRoot + 20, 0xFFFFFFFF)},
        PeMutation{"NameDirectoryEmpty",
                   [](QByteArray& b, const PeLayout&) {
                       qToLittleEndian<quint16>(0, b.data() + PeLayout::kNames + 14);
                   }},
        PeMutation{"NamePointsBackToTheRoot", fixed32(PeLayout::kNames + 20, 0x80000000)},
        PeMutation{"LanguagePointsToADirectory", fixed32(PeLayout::kLanguages + 20, 0x80000000)},
        PeMutation{"DataEntryPastTheSection", fixed32(PeLayout::kLanguages + 20, 0x7FFFFFF0)},
        PeMutation{"DataSizeZero", fixed32(PeLayout::kDataEntry + 4, 0)},
        PeMutation{"DataSizeAboveTheCap", fixed32(PeLayout::kDataEntry + 4, 0x10001)},
        PeMutation{"DataSizePastTheSection", fixed32(PeLayout::kDataEntry + 4, 0x1000)},
        PeMutation{"DataRvaPastTheSection", fixed32(PeLayout::kDataEntry, 0x9000)},
        PeMutation{"DataRvaWraps", fixed32(PeLayout::kDataEntry, 0xFFFFFFF0)}),
    [](const ::testing::TestParamInfo<PeMutation>& info) { return std::string(info.param.name); });

} // namespace
