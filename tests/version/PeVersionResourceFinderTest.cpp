// SPDX-License-Identifier: MIT
#include "VersionFixtures.h"

#include "PeImageWriter.h"
#include "version/PeVersionResourceFinder.h"
#include "version/VersionBufferSource.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Where our PE writer puts things: the headers, and .rsrc at file offset
// 0x200 (RVA 0x1000) with the type, name and language directories, the data
// entry and the block.
struct PeLayout
{
    // PE32 keeps the number of data directories 92 bytes into the optional header, PE32+ 108
    // bytes. The directories follow that 4-byte count at 8 bytes each, and the resource directory
    // is the third, hence 4 + 16. For PE32 this gives 0x58 + 92 = 0xB4 for the count, 0xC8 for the
    // directory and 0x138 for the section table.
    explicit PeLayout(bool pe32Plus)
        : rvaCount(kOptional + (pe32Plus ? 108 : 92)), resourceDirectory(rvaCount + 4 + 16),
          section(kOptional + (pe32Plus ? 240 : 224))
    {}

    static constexpr qsizetype kLfanew = 0x3C;
    static constexpr qsizetype kSectionCount = 0x46;
    static constexpr qsizetype kOptionalSize = 0x54;
    static constexpr qsizetype kOptional = 0x58;
    static constexpr qsizetype kRoot = 0x200;
    // A directory is 16 header bytes and 8 bytes per entry. With one entry on each level the steps
    // are 0x18, and the 16-byte data entry at 0x248 puts the block at 0x258.
    static constexpr qsizetype kNames = kRoot + 0x18;
    static constexpr qsizetype kLanguages = kRoot + 0x30;
    static constexpr qsizetype kDataEntry = kRoot + 0x48;

    qsizetype rvaCount;
    qsizetype resourceDirectory;
    qsizetype section;
};

QByteArray image(bool pe32Plus)
{
    return VersionFixtures::bytes(
        PeImageWriter::build(VersionFixtures::vector(VersionFixtures::standardBlock()), pe32Plus));
}

// Gives the bytes the finder points to, so that a test compares the offset and the size in one go.
// A wrong offset shows up as different bytes, a refusal as nullopt.
std::optional<QByteArray> resourceBytes(const QByteArray& file)
{
    VersionBufferSource source(file);
    const auto found = PeVersionResourceFinder::find(source);
    if (!found)
        return std::nullopt;
    return file.mid(static_cast<qsizetype>(found->offset), found->size);
}

// Neither this nor put16 checks the range: the caller must leave room for the whole value in the
// array.
void put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

void put16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

struct Section
{
    quint32 virtualAddress;
    quint32 size; // virtual and raw
    quint32 rawOffset;
};

// A PE32 image of the given size: headers and section table, zeros elsewhere.
QByteArray peImage(const std::vector<Section>& sections, quint32 resourceRva, qsizetype size)
{
    // The size must cover the section table, which ends at 0x138 plus 40 bytes for each section,
    // as well as whatever the test puts at the raw offsets.
    QByteArray b(size, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, PeLayout::kLfanew, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    put16(b, PeLayout::kSectionCount, static_cast<quint16>(sections.size()));
    put16(b, PeLayout::kOptionalSize, 224);
    put16(b, PeLayout::kOptional, 0x10B);
    const PeLayout layout(false);
    put32(b, layout.rvaCount, 16);
    // Only the address is set; the size field of the resource directory stays zero.
    put32(b, layout.resourceDirectory, resourceRva);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const qsizetype at = layout.section + qsizetype(i) * 40;
        put32(b, at + 8, sections[i].size);
        put32(b, at + 12, sections[i].virtualAddress);
        put32(b, at + 16, sections[i].size);
        put32(b, at + 20, sections[i].rawOffset);
    }
    return b;
}

// A resource tree at file offset `at`: `types` id entries with the version
// type last, one name, one language, and the data entry for the data.
constexpr qsizetype treeSize(quint32 types)
{
    // Root header and its type entries, then a name and a language directory with one entry each,
    // then the data entry. One type gives 16 + 8 + 24 + 24 + 16 = 0x58 bytes, the same distance as
    // from kRoot to the block in our writer's images.
    return 16 + qsizetype(types) * 8 + 24 + 24 + 16;
}

void putTree(QByteArray& b, qsizetype at, quint32 types, quint32 dataRva, quint32 dataSize)
{
    // These offsets count from the root of the tree, as the directory entries want them, so `at`
    // is added only when writing.
    const quint32 names = 16 + types * 8;
    const quint32 languages = names + 24;
    const quint32 dataEntry = languages + 24;
    put16(b, at + 14, static_cast<quint16>(types));
    for (quint32 i = 0; i < types; ++i) {
        // 16 is the id of the version type. The other ids start at 100 and so never equal it;
        // standing after them, 16 also breaks the ascending order, so a search that relies on
        // sorted ids would miss it.
        put32(b, at + 16 + qsizetype(i) * 8, i + 1 == types ? 16 : 100 + i);
        // The high bit marks a link to a further directory. Every type shares the one name
        // directory, which keeps the tree small whatever the number of types.
        put32(b, at + 20 + qsizetype(i) * 8, 0x80000000u | names);
    }
    put16(b, at + names + 14, 1);
    put32(b, at + names + 16, 1);
    put32(b, at + names + 20, 0x80000000u | languages);
    put16(b, at + languages + 14, 1);
    put32(b, at + languages + 16, 0x409);
    // Without the high bit the link leads to a data entry, which ends the walk.
    put32(b, at + languages + 20, dataEntry);
    // Unlike the links above, this is an address in the image and not an offset in the tree, so it
    // has to go through the section table again.
    put32(b, at + dataEntry, dataRva);
    put32(b, at + dataEntry + 4, dataSize);
}

// Counts the reads that reach the bytes.
class CountingSource : public VersionByteSource
{
public:
    // Only a view is taken, so the array must outlive the source.
    explicit CountingSource(QByteArrayView bytes) : m_bytes(bytes) {}
    quint64 size() const override { return m_bytes.size(); }
    bool read(quint64 offset, void* dest, quint32 length) override
    {
        // Counted before the call, so a read that fails counts too.
        ++reads;
        return m_bytes.read(offset, dest, length);
    }
    int reads = 0;

private:
    VersionBufferSource m_bytes;
};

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
        // The loop ends with the block and not with the file: bytes after the block are not part
        // of the resource, so losing them need not make the finder fail.
        const qsizetype blockEnd = PeLayout::kRoot + 0x58 + VersionFixtures::standardBlock().size();
        for (qsizetype size = 0; size < blockEnd; ++size)
            ASSERT_EQ(resourceBytes(file.left(size)), std::nullopt) << size;
    }
}

// The most sections and resource types an image can declare, the version
// type last and its section listed last, so every entry must be looked at.
// The headers and entries are read in blocks: the cost of a read (a system
// call on a file) must not come once per entry.
TEST(PeVersionResourceFinderTest, ManySectionsAndTypesAreReadInBlocks)
{
    constexpr quint32 kSections = 65535;
    constexpr quint32 kTypes = 65535;
    constexpr quint32 kDataSize = 0x100;
    // One page past the last of the small sections: they take 0x1000 to 0x0FFFE000, this one
    // starts at 0x10000000. The addresses stay well inside 32 bits.
    constexpr quint32 kResourceRva = 0x1000u * (kSections + 1);
    // The table ends at 0x138 + 65535 * 40 = 0x280110, so the tree does not overwrite it.
    constexpr qsizetype kResources = 0x290000; // past the section table
    std::vector<Section> sections;
    for (quint32 i = 0; i + 1 < kSections; ++i)
        sections.push_back({0x1000u * (i + 1), 0x200, 0});
    const quint32 resourceSize = static_cast<quint32>(treeSize(kTypes)) + kDataSize;
    sections.push_back({kResourceRva, resourceSize, kResources});
    QByteArray file = peImage(sections, kResourceRva, kResources + resourceSize);
    // The data comes directly after the tree, 0x80048 bytes into the section, which makes the
    // expected file offset 0x310048.
    putTree(file, kResources, kTypes, kResourceRva + static_cast<quint32>(treeSize(kTypes)),
            kDataSize);

    CountingSource source(file);
    const auto found = PeVersionResourceFinder::find(source);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, quint64(kResources + treeSize(kTypes)));
    EXPECT_EQ(found->size, kDataSize);
    // The file has 3211592 bytes, so fewer than 3136 reads are allowed. One read per section or
    // per type would need 65535.
    EXPECT_LT(source.reads, file.size() / 1024) << "reads for " << file.size() << " bytes";
}

// Sections that overlap, which no loader accepts, still give one answer: by
// address each section ends where the next one begins, and of those that
// begin at the same address the first listed counts.
TEST(PeVersionResourceFinderTest, OverlappingSectionsMapInOneWay)
{
    // Two resource trees, at file offsets 0x400 and 0x800, pointing to data
    // 0x100 or 0x200 bytes into their section.
    const struct
    {
        const char* situation;
        std::vector<Section> sections;
        // For 0x100 the trees point to 0x1100 and 0x1200. The differing results, 0x500 and 0xA00,
        // tell which tree was read and which section mapped its data. With 0x380 the address
        // 0x1380 is just past the inner section, and the outer one already ended at 0x1300.
        quint32 dataInside; // of the tree at 0x400; the one at 0x800 adds 0x100
        std::optional<quint64> found;
    } cases[] = {
        {"same address, the first listed counts",
         {{0x1000, 0x400, 0x400}, {0x1000, 0x400, 0x800}},
         0x100,
         0x500},
        {"same address, listed the other way",
         {{0x1000, 0x400, 0x800}, {0x1000, 0x400, 0x400}},
         0x100,
         0xA00},
        {"listed against address order",
         {{0x3000, 0x100, 0xC00}, {0x1000, 0x400, 0x400}},
         0x100,
         0x500},
        {"a section inside another ends it",
         {{0x1000, 0x1000, 0x400}, {0x1300, 0x80, 0xC00}},
         0x100,
         0x500},
        {"the rest of the outer section is not its own any more",
         {{0x1000, 0x1000, 0x400}, {0x1300, 0x80, 0xC00}},
         0x380,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        QByteArray file = peImage(c.sections, 0x1000, 0x1000);
        putTree(file, 0x400, 1, 0x1000 + c.dataInside, 0x10);
        putTree(file, 0x800, 1, 0x1000 + c.dataInside + 0x100, 0x10);
        VersionBufferSource source(file);
        const auto found = PeVersionResourceFinder::find(source);
        EXPECT_EQ(found ? std::optional<quint64>(found->offset) : std::nullopt, c.found);
    }
}

struct PeMutation
{
    // Also becomes part of the test's name, where googletest takes only letters, digits and
    // underscores, and each name once.
    const char* name;
    std::function<void(QByteArray&, const PeLayout&)> mutate;
};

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
        // The image is built anew for each format, so one damaged field is the only difference
        // from the file in which the resource is found.
        GetParam().mutate(file, PeLayout(pe32Plus));
        EXPECT_EQ(resourceBytes(file), std::nullopt);
    }
}

// The field is given as a member pointer because its offset differs between PE32 and PE32+ and is
// known only once the test has its layout. The lambda copies its captures, as it is called long
// after this function has returned.
auto at32(qsizetype PeLayout::*field, qsizetype plus, quint32 value)
{
    return [=](QByteArray& b, const PeLayout& l) { put32(b, l.*field + plus, value); };
}

// For the places that are the same in both formats: the DOS header and the resource tree.
auto fixed32(qsizetype offset, quint32 value)
{
    return [=](QByteArray& b, const PeLayout&) { put32(b, offset, value); };
}

// Values near the top of 32 bits check that sums don't wrap: 0xFFFFFFF0 plus the 24 bytes of
// signature and file header would come out as 8, inside the file. Others are valid but for one bit
// or count: 0x80000010 is a name whose low bits are 16, link 0x18 is the right directory without
// the directory bit, and two data directories are one short of the resources. A virtual size of
// 0x60 leaves 8 bytes of the block, which starts at 0x58.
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
                       // In PE32 the data directories start exactly at 96, so none is left; in
                       // PE32+ even their count, at 108, is outside.
                       qToLittleEndian<quint16>(96, b.data() + PeLayout::kOptionalSize);
                   }},
        PeMutation{"OnlyTwoDataDirectories", at32(&PeLayout::rvaCount, 0, 2)},
        PeMutation{"NoResourceDirectory", at32(&PeLayout::resourceDirectory, 0, 0)},
        PeMutation{"ResourceOutsideEverySection", at32(&PeLayout::resourceDirectory, 0, 0x5000)},
        PeMutation{"SectionTablePastTheEnd",
                   [](QByteArray& b, const PeLayout&) {
                       // 65535 headers of 40 bytes need about 2.6 MB, far more than this image
                       // has.
                       qToLittleEndian<quint16>(0xFFFF, b.data() + PeLayout::kSectionCount);
                   }},
        PeMutation{"SectionDataPastTheEnd", at32(&PeLayout::section, 20, 0x7FFFFF00)},
        PeMutation{"VirtualSizeCutsTheData", at32(&PeLayout::section, 8, 0x60)},
        PeMutation{"NoVersionType", fixed32(PeLayout::kRoot + 16, 15)},
        PeMutation{"VersionTypeOnlyAsName", fixed32(PeLayout::kRoot + 16, 0x80000010)},
        PeMutation{"ManyTypesNoneOfThemVersion",
                   [](QByteArray& b, const PeLayout&) {
                       qToLittleEndian<quint16>(0xFFFF, b.data() + PeLayout::kRoot + 14);
                       // The one real entry has to lose its id as well, or the version type would
                       // still be found first, whatever the count says.
                       put32(b, PeLayout::kRoot + 16, 15);
                   }},
        PeMutation{"TypePointsToData", fixed32(PeLayout::kRoot + 20, 0x18)},
        PeMutation{"TypeDirectoryFarAway", fixed32(PeLayout::kRoot + 20, 0xFFFFFFFF)},
        PeMutation{"NameDirectoryEmpty",
                   [](QByteArray& b, const PeLayout&) {
                       // The entry itself stays in place behind the header, so the test fails if
                       // it is followed despite the count of zero.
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
