// SPDX-License-Identifier: MIT
#include "VersionFixtures.h"

#include "version/VersionBlock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Queries one string by its full path, for example StringFileInfo\040904E4\FileVersion. The
// default table is the one that standardBlock() writes.
std::optional<QString> query(const QByteArray& block, const QString& entry,
                             const QString& table = QStringLiteral("040904E4"))
{
    const QString path = u"StringFileInfo\\" + table + u"\\" + entry;
    return VersionBlock::queryText(block, path);
}

TEST(VersionBlockTest, FindsEveryEntryOfTheTable)
{
    const QByteArray block = VersionFixtures::standardBlock();
    for (const auto& [name, text] : VersionFixtures::tenEntries())
        EXPECT_EQ(query(block, QString::fromStdString(name)), QString::fromStdString(text)) << name;
}

TEST(VersionBlockTest, KeysMatchWithoutRegardToCaseAndLeadingBackslash)
{
    const QByteArray block = VersionFixtures::standardBlock();
    // The hex digits of the table key are letters too: 040904e4 has to match 040904E4.
    EXPECT_EQ(VersionBlock::queryText(block, u"stringfileinfo\\040904e4\\FILEVERSION"),
              QStringLiteral("1.0.1.0"));
    EXPECT_EQ(VersionBlock::queryText(block, u"\\StringFileInfo\\040904E4\\FileVersion"),
              QStringLiteral("1.0.1.0"));
}

TEST(VersionBlockTest, MissingNodesGiveNothing)
{
    const QByteArray block = VersionFixtures::block("040704B0", VersionFixtures::tenEntries());
    // The block has a table, but not the one asked for. The strings of another table must not be
    // given in its place.
    EXPECT_EQ(query(block, QStringLiteral("FileVersion")), std::nullopt);
    // Shows that the block is sound, so the nullopt above comes from the table key alone.
    EXPECT_EQ(query(block, QStringLiteral("FileVersion"), QStringLiteral("040704B0")),
              QStringLiteral("1.0.1.0"));
    // A key must match in full; the beginning of a longer one is not enough.
    EXPECT_EQ(query(block, QStringLiteral("FileVersio"), QStringLiteral("040704B0")), std::nullopt);
    EXPECT_EQ(VersionBlock::queryText(block, u""), std::nullopt);
    EXPECT_EQ(VersionBlock::queryText(QByteArrayView(), u"StringFileInfo"), std::nullopt);
}

TEST(VersionBlockTest, TextIsConvertedFromUtf16)
{
    // Latin-1, a character beyond it and one that needs a surrogate pair.
    const QByteArray block = VersionFixtures::block(
        "040904E4", {{"Comments", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x95\x91"}});
    // The last character, U+1F551, takes four bytes in UTF-8 and the two units D83D DD51 in
    // UTF-16, so a conversion unit by unit would spoil it.
    EXPECT_EQ(query(block, QStringLiteral("Comments")),
              QString::fromUtf8("K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x95\x91"));
}

TEST(VersionBlockTest, PresentEntryWithEmptyTextIsEmpty)
{
    const QByteArray block = VersionFixtures::block("040904E4", {{"Comments", ""}});
    // An optional holding an empty string differs from nullopt, which is how callers tell an empty
    // entry from a missing one.
    EXPECT_EQ(query(block, QStringLiteral("Comments")), QString());
}

TEST(VersionBlockTest, EveryTruncationOfTheBlockGivesNothing)
{
    const QByteArray block = VersionFixtures::standardBlock();
    // The root's own length, the first 16 bits of the block, is the limit. Any shorter buffer
    // contradicts it, even where FileVersion itself is still complete.
    const quint16 rootLength = VersionFixtures::get16(block, 0);
    for (qsizetype size = 0; size < rootLength; ++size)
        EXPECT_EQ(query(block.left(size), QStringLiteral("FileVersion")), std::nullopt) << size;
}

struct BlockMutation
{
    const char* name;
    // Gets the block and the offset of the FileVersion node.
    std::function<void(QByteArray&, qsizetype)> mutate;
    // nullopt where the damage must hide the entry, QString() where the entry is there without
    // text.
    std::optional<QString> expected;
};

void PrintTo(const BlockMutation& m, std::ostream* os)
{
    *os << m.name;
}

class VersionBlockMutationTest : public ::testing::TestWithParam<BlockMutation>
{
};

TEST_P(VersionBlockMutationTest, GivesTheExpectedTextOrNothing)
{
    // The FileVersion node: 6 header bytes, its key to 30, padding to 32, the
    // 16 bytes of "1.0.1.0" with its zero, so 48 bytes long.
    QByteArray block = VersionFixtures::standardBlock();
    const qsizetype node = VersionFixtures::nodeOffset(block, QStringLiteral("FileVersion"));
    // -1 would mean that the key was not found, and 0 is the root. Both must stop the test before
    // a mutation writes relative to the node.
    ASSERT_GT(node, 0);
    // The mutations use fixed offsets inside this node, such as 32 for the text. They mean what
    // their names say only as long as the length is 48.
    ASSERT_EQ(VersionFixtures::get16(block, node), 48);
    GetParam().mutate(block, node);
    EXPECT_EQ(query(block, QStringLiteral("FileVersion")), GetParam().expected);
}

// Expected wherever the damage leaves the text readable.
const std::optional<QString> kVersion = QStringLiteral("1.0.1.0");

// Gives the start of a node: its length is at +0, the value length at +2 and the key at +6. The
// key must be in the block, since a result of -1 would make the mutation write outside the array.
qsizetype at(const QByteArray& block, const char* key)
{
    return VersionFixtures::nodeOffset(block, QString::fromLatin1(key));
}

// CompanyName stands before FileVersion, so its length is needed to get to the next node: zero
// would never move on, and 5 is less than the 6 header bytes. In the FileVersion node, length 20
// cuts the key, 32 ends where the text starts, and 46 takes only the closing zero. A value length
// of 16, the bytes instead of the 8 characters, would reach past the node, so the node's end and
// the zero must limit the text.
INSTANTIATE_TEST_SUITE_P(
    Mutations, VersionBlockMutationTest,
    ::testing::Values(
        BlockMutation{"RootLengthZero",
                      [](QByteArray& b, qsizetype) { VersionFixtures::put16(b, 0, 0); },
                      std::nullopt},
        BlockMutation{"RootLengthPastTheEnd",
                      [](QByteArray& b, qsizetype) {
                          VersionFixtures::put16(b, 0, static_cast<quint16>(b.size() + 4));
                      },
                      std::nullopt},
        BlockMutation{"RootLengthOddButHoldingTheStrings",
                      [](QByteArray& b, qsizetype) {
                          // Only the last byte of the block falls outside, and an odd length alone
                          // is no reason to refuse it.
                          VersionFixtures::put16(b, 0, VersionFixtures::get16(b, 0) - 1);
                      },
                      kVersion},
        BlockMutation{"RootLengthCutsTheStrings",
                      [](QByteArray& b, qsizetype) {
                          const qsizetype info = at(b, "StringFileInfo");
                          // The root starts at 0, so its length is also its end, here two bytes
                          // before the end of StringFileInfo. The child no longer fits into its
                          // parent.
                          VersionFixtures::put16(b, 0, info + VersionFixtures::get16(b, info) - 2);
                      },
                      std::nullopt},
        BlockMutation{"TableLengthPastItsParent",
                      [](QByteArray& b, qsizetype) {
                          const qsizetype t = at(b, "040904E4");
                          // The block has a single string table, so its end is the end of
                          // StringFileInfo, and 4 more bytes lead out of it.
                          VersionFixtures::put16(b, t, VersionFixtures::get16(b, t) + 4);
                      },
                      std::nullopt},
        BlockMutation{"TableValueLengthHidesTheChildren",
                      [](QByteArray& b, qsizetype) {
                          // Children come after the value, and a value this long ends far behind
                          // the table.
                          VersionFixtures::put16(b, at(b, "040904E4") + 2, 0xFFFF);
                      },
                      std::nullopt},
        BlockMutation{
            "EarlierEntryLengthZero",
            [](QByteArray& b, qsizetype) { VersionFixtures::put16(b, at(b, "CompanyName"), 0); },
            std::nullopt},
        BlockMutation{
            "EarlierEntryLengthBelowItsHeader",
            [](QByteArray& b, qsizetype) { VersionFixtures::put16(b, at(b, "CompanyName"), 5); },
            std::nullopt},
        BlockMutation{"LengthPastTheEnd",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n, 0xFFFF); },
                      std::nullopt},
        BlockMutation{"KeyWithoutZeroInsideTheNode",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n, 20); },
                      std::nullopt},
        BlockMutation{"ValueOutsideTheNode",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n, 32); },
                      std::nullopt},
        BlockMutation{"OddLengthThatStillHoldsTheText",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n, 47); },
                      kVersion},
        BlockMutation{
            "TextWithoutZeroEndsWithTheNode",
            [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n + 32 + 14, 'X'); },
            QStringLiteral("1.0.1.0X")},
        BlockMutation{"LengthCutsTheTextsZero",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n, 46); },
                      kVersion},
        BlockMutation{"ValueLengthCountedInBytes",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n + 2, 16); },
                      kVersion},
        BlockMutation{"ValueLengthZeroIsEmptyText",
                      [](QByteArray& b, qsizetype n) { VersionFixtures::put16(b, n + 2, 0); },
                      QString()},
        BlockMutation{"RenamedStringFileInfo",
                      [](QByteArray& b, qsizetype) {
                          // Changes the first character of the key. All lengths stay right, so
                          // only the comparison of the key can fail.
                          VersionFixtures::put16(b, at(b, "StringFileInfo") + 6, 'X');
                      },
                      std::nullopt}),
    [](const ::testing::TestParamInfo<BlockMutation>& info) {
        return std::string(info.param.name);
    });

} // namespace
