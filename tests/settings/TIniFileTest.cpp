// SPDX-License-Identifier: MIT
#include "settings/TIniFile.h"

#include "IniTestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Exercises TIniFile against real files in a temporary directory: a test writes raw bytes, opens a
// TIniFile on them, then compares the values it reads or the bytes it leaves behind. Tables drive
// the reading and writing rules; single tests cover length limits, large files, absent files and
// the moment of the commit. Writers live in inner blocks because their destructor commits pending
// writes, so the final bytes are checked after the block ends. File content is held as std::string
// and converted with its full length, so NUL bytes reach the file.
QByteArray bytes(const std::string& s)
{
    return QByteArray::fromStdString(s);
}

class IniFileFixture : public ::testing::Test
{
protected:
    // Only names the file and does not create it; the tests for absent files and for creating one
    // depend on that.
    QString path() const { return m_dir.filePath(QStringLiteral("vornic.INI")); }

    // GoogleTest builds a new fixture object for each test, so each gets its own directory,
    // removed with its content when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Reading --------------------------------------------------------------------

struct ReadCase
{
    const char* name;
    // A std::string, not a const char*, because some cases hold NUL bytes; those literals need the
    // s suffix, or they would end at the first NUL.
    std::string file;
    const char* section;
    const char* key;
    // An empty string therefore means that the key was found and has an empty value.
    std::string expected; // "ERROR" is the default, so it means "not found"
};

// Each row is one file and one lookup. In OnlyOnePair the value ""v"" loses its outer quotes and
// reads as "v" with one pair left. In DuplicateSectionsMerge the first [SETTINGS] has no KEY, so
// the search goes on past [X] into [settings] and finds 2.
const std::vector<ReadCase> readCases = {
    {"Plain", "[SETTINGS]\r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
    // Names without regard to case, blanks around names.
    {"SectionCase", "[settings]\r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
    {"KeyCase", "[SETTINGS]\r\nstart Running=v\r\n", "SETTINGS", "START RUNNING", "v"},
    {"AskedInLowerCase", "[SETTINGS]\r\nKEY=v\r\n", "settings", "key", "v"},
    {"BlanksAroundKey", "[SETTINGS]\r\n  \tKEY \t=v\r\n", "SETTINGS", "KEY", "v"},
    {"BlanksInsideSectionBrackets", "[ SETTINGS ]\r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
    {"IndentedHeader", "  [SETTINGS]  \r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
    {"TextAfterHeader", "[SETTINGS] ; note\r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
    {"InnerBlankOfKeyCounts", "[SETTINGS]\r\nSTART  TIME=v\r\n", "SETTINGS", "START TIME", "ERROR"},
    // The value: after the first "=", trimmed of blanks.
    {"BlanksAroundValue", "[SETTINGS]\r\nKEY= \t v  w \t \r\n", "SETTINGS", "KEY", "v  w"},
    {"FirstEqualsSplits", "[SETTINGS]\r\nKEY=a=b\r\n", "SETTINGS", "KEY", "a=b"},
    {"EmptyValueIsNotDefault", "[SETTINGS]\r\nKEY=\r\n", "SETTINGS", "KEY", ""},
    {"BlankValueIsEmpty", "[SETTINGS]\r\nKEY=   \r\n", "SETTINGS", "KEY", ""},
    // One pair of matching quotes around the value goes.
    {"DoubleQuotes", "[SETTINGS]\r\nKEY=\"v\"\r\n", "SETTINGS", "KEY", "v"},
    {"SingleQuotes", "[SETTINGS]\r\nKEY='/home/me/My Sounds/a.wav'\r\n", "SETTINGS", "KEY",
     "/home/me/My Sounds/a.wav"},
    {"QuotesKeepInnerBlanks", "[SETTINGS]\r\nKEY = \" v \" \r\n", "SETTINGS", "KEY", " v "},
    {"EmptyQuotes", "[SETTINGS]\r\nKEY=\"\"\r\n", "SETTINGS", "KEY", ""},
    {"OnlyOnePair", "[SETTINGS]\r\nKEY=\"\"v\"\"\r\n", "SETTINGS", "KEY", "\"v\""},
    {"MismatchedQuotesStay", "[SETTINGS]\r\nKEY=\"v'\r\n", "SETTINGS", "KEY", "\"v'"},
    {"LoneQuoteStays", "[SETTINGS]\r\nKEY=\"\r\n", "SETTINGS", "KEY", "\""},
    {"InnerQuotesStay", "[SETTINGS]\r\nKEY=a\"b\"\r\n", "SETTINGS", "KEY", "a\"b\""},
    // Not found.
    {"NoSuchKey", "[SETTINGS]\r\nOTHER=v\r\n", "SETTINGS", "KEY", "ERROR"},
    {"NoSuchSection", "[OTHER]\r\nKEY=v\r\n", "SETTINGS", "KEY", "ERROR"},
    {"KeyBeforeAnySection", "KEY=v\r\n[SETTINGS]\r\n", "SETTINGS", "KEY", "ERROR"},
    {"KeyInNextSection", "[SETTINGS]\r\n[OTHER]\r\nKEY=v\r\n", "SETTINGS", "KEY", "ERROR"},
    {"KeyPrefixOnly", "[SETTINGS]\r\nKEYS=v\r\n", "SETTINGS", "KEY", "ERROR"},
    {"LineWithoutEquals", "[SETTINGS]\r\nKEY\r\n", "SETTINGS", "KEY", "ERROR"},
    {"SemicolonComment", "[SETTINGS]\r\n;KEY=v\r\n", "SETTINGS", "KEY", "ERROR"},
    {"HashComment", "[SETTINGS]\r\n  # KEY=v\r\n", "SETTINGS", "KEY", "ERROR"},
    {"EmptyFile", "", "SETTINGS", "KEY", "ERROR"},
    // Duplicates: the first line of the key in any section of the name.
    {"DuplicateKeyFirstWins", "[SETTINGS]\r\nKEY=1\r\nkey=2\r\n", "SETTINGS", "KEY", "1"},
    {"DuplicateSectionsMerge", "[SETTINGS]\r\nA=1\r\n[X]\r\n[settings]\r\nKEY=2\r\n", "SETTINGS",
     "KEY", "2"},
    // Line ends.
    {"LfOnly", "[SETTINGS]\nA=1\nKEY=v\n", "SETTINGS", "KEY", "v"},
    {"CrOnly", "[SETTINGS]\rA=1\rKEY=v\r", "SETTINGS", "KEY", "v"},
    {"NoFinalLineEnd", "[SETTINGS]\r\nKEY=v", "SETTINGS", "KEY", "v"},
    {"MixedLineEnds", "[SETTINGS]\rA=1\nKEY=v\r\nB=2", "SETTINGS", "KEY", "v"},
    {"BlankLines", "\r\n\r\n[SETTINGS]\r\n\r\n\n\rKEY=v\r\n\r\n", "SETTINGS", "KEY", "v"},
    // Bytes.
    {"Utf8Bom", "\xEF\xBB\xBF[SETTINGS]\r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
    {"BomOnlyAtStart", "\xEF\xBB\xBF\r\n\xEF\xBB\xBF[SETTINGS]\r\nKEY=v\r\n", "SETTINGS", "KEY",
     "ERROR"},
    {"NulInValue", "[SETTINGS]\r\nKEY=a\0b\r\n"s, "SETTINGS", "KEY", "a\0b"s},
    {"NulLinesAround", "\0\0\r\n[SETTINGS]\r\n\0=\0\r\nKEY=v\r\n\0"s, "SETTINGS", "KEY", "v"},
    {"HighBytesPassThrough", "[SETTINGS]\r\nKEY=C:\\Gr\xFC\xDF\xE9 \xC3\xBC.wav\r\n", "SETTINGS",
     "KEY", "C:\\Gr\xFC\xDF\xE9 \xC3\xBC.wav"},
    {"BinaryGarbageAround", "\xFF\xFE\x01[\x80\r\n=\r\n]]\r\n[SETTINGS]\r\nKEY=v\r\n\x1A\x7F",
     "SETTINGS", "KEY", "v"},
    {"UnclosedHeaderIsASection", "[SETTINGS\r\nKEY=v\r\n", "SETTINGS", "KEY", "v"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class IniReadTest : public IniFileFixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(IniReadTest, Reads)
{
    const ReadCase& c = GetParam();
    writeBytes(path(), bytes(c.file));
    const TIniFile ini(path());
    // The comparison covers the full length, so NulInValue has to return all three bytes of its
    // value and not just the "a" before the NUL.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "ERROR"), bytes(c.expected));
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits and underscores; GoogleTest stops the run otherwise.
INSTANTIATE_TEST_SUITE_P(Rules, IniReadTest, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

class IniLengthTest : public IniFileFixture, public ::testing::WithParamInterface<int>
{
};

// The lengths lie just below, at and just above the limit, and then far beyond it.
TEST_P(IniLengthTest, CutsAt2047Characters)
{
    const int length = GetParam();
    QByteArray value(length, 'a');
    // A repeating alphabet shows a piece that was lost, repeated or shifted, unless its length is
    // a multiple of 26; a run of one letter would show only a wrong total length. The last byte
    // kept, at index 2046, is 's' (2046 % 26 = 18).
    for (int i = 0; i < length; ++i)
        value[i] = char('a' + i % 26);
    // The two blanks after the value must not be part of the result. NEXT stands behind the long
    // line to prove that the reader skips what it cuts off and picks up again at the next line.
    writeBytes(path(), "[SETTINGS]\r\nWAV FILE=" + value + "  \r\nNEXT=1\r\n");
    const TIniFile ini(path());
    // left() returns the whole array when it is shorter, so one expectation serves all lengths:
    // 2046 and 2047 come back complete, 2048 loses its last byte.
    EXPECT_EQ(ini.ReadString("SETTINGS", "WAV FILE", "ERROR"), value.left(2047));
    EXPECT_EQ(ini.ReadString("SETTINGS", "NEXT", "ERROR"), "1");
}

INSTANTIATE_TEST_SUITE_P(Lengths, IniLengthTest,
                         ::testing::Values(2046, 2047, 2048, 3000, 1024 * 1024));

TEST_F(IniFileFixture, BlanksInsideALongValueAreCutNotTrimmed)
{
    // Trailing blanks go before the cut: a value that only ends in blanks
    // within its first 2047 bytes keeps them.
    const QByteArray value = 'a' + QByteArray(3000, ' ') + 'b';
    writeBytes(path(), "[SETTINGS]\r\nWAV FILE=" + value + "\r\n");
    const TIniFile ini(path());
    // The value has 3002 bytes and ends in 'b', so trimming removes nothing and the cut leaves 'a'
    // with 2046 blanks. Trimming after the cut would leave a bare "a".
    EXPECT_EQ(ini.ReadString("SETTINGS", "WAV FILE", "ERROR"), value.left(2047));
}

TEST_F(IniFileFixture, NamesLongerThanAnyKeyNeverMatch)
{
    const QByteArray longName(300, 'K');
    // Both 300-character names stand in the file exactly as they are asked for below, so a result
    // of "ERROR" comes from their length and not from a difference in spelling.
    writeBytes(path(), "[" + longName + "]\r\nK=in the long section\r\n[S]\r\n" + longName +
                           "=long\r\nK" + QByteArray(1000, ' ') + "=far\r\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(longName, "K", "ERROR"), "ERROR");
    EXPECT_EQ(ini.ReadString("S", longName, "ERROR"), "ERROR");
    // Blanks before "=" do not count, however many.
    EXPECT_EQ(ini.ReadString("S", "K", "ERROR"), "far");
}

// Results come in the order of the keys asked for, not in file order. B is taken from the first
// [S], where the later b=late cannot replace it; A is passed over in [T] and found in [s].
TEST_F(IniFileFixture, ManyKeysAreReadInOnePass)
{
    writeBytes(path(), "[S]\r\nB=2\r\n[T]\r\nA=other\r\n[s]\r\nA=1\r\nb=late\r\n");
    const TIniFile ini(path());
    const auto values = ini.ReadStrings("S", {"A", "B", "C"});
    // An assertion that ends the test, since the lines below index into the result.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], QByteArray("1"));
    EXPECT_EQ(values[1], QByteArray("2"));
    // A key that is not found gives no value at all, which keeps it apart from a key with an empty
    // value.
    EXPECT_EQ(values[2], std::nullopt);
}

TEST_F(IniFileFixture, KeysAtTheEndOfAGigabyteFileAreFound)
{
    // Sparse: a gigabyte of NUL bytes costs no disk, but each byte is read.
    {
        // The inner block closes the file, and so flushes the buffered text, before TIniFile opens
        // the same path.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30));
        // resize() does not move the write position; without the seek the text would land at the
        // start of the file, ahead of the NUL bytes.
        ASSERT_TRUE(file.seek(qint64(1) << 30));
        // The first line break ends the run of NUL bytes, so the header stands on a line of its
        // own. The last line has no line end, which means the final value must be taken at the end
        // of the file.
        file.write("\r\n[SETTINGS]\r\nSTART TIME=5\r\nWAV FILE=/a.wav");
    }
    const TIniFile ini(path());
    const auto values = ini.ReadStrings("SETTINGS", {"START TIME", "WAV FILE", "WINDOW TOP"});
    EXPECT_EQ(values[0], QByteArray("5"));
    EXPECT_EQ(values[1], QByteArray("/a.wav"));
    EXPECT_EQ(values[2], std::nullopt);
}

TEST_F(IniFileFixture, MissingFileReadsDefaultsAndStaysMissing)
{
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("SETTINGS", "KEY", "ERROR"), "ERROR");
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "KEY", 280), 280);
    // Checked while the object is still alive, so this covers opening and reading;
    // CommitWithoutWritesLeavesNoFile covers the commit.
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(IniFileFixture, DirectoryAtThePathReadsAsNoKeys)
{
    // The directory takes the very name that path() returns, so the path exists but cannot be read
    // as a file. The reader must then fall back to the default.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("vornic.INI")));
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("SETTINGS", "KEY", "ERROR"), "ERROR");
}

TEST_F(IniFileFixture, ReadingLeavesTheFileAlone)
{
    // Three kinds of line end and blanks around "=" are mixed on purpose: a rewrite that tidied
    // anything would change the bytes.
    const QByteArray content("[settings]\nKEY = 1\r; c\r\n");
    writeBytes(path(), content);
    const QDateTime modified = QFileInfo(path()).lastModified();
    {
        // The block makes the destructor run before the checks, as it commits pending writes and
        // must leave the file alone when there are none.
        const TIniFile ini(path());
        ini.ReadString("SETTINGS", "KEY", "ERROR");
        ini.ReadInteger("SETTINGS", "KEY", 0);
        ini.ReadString("OTHER", "NEW", "ERROR");
    }
    EXPECT_EQ(readBytes(path()), content);
    // The time can reveal a rewrite with identical bytes, which the comparison of the content
    // cannot.
    EXPECT_EQ(QFileInfo(path()).lastModified(), modified);
}

TEST_F(IniFileFixture, ReadIntegerConvertsTheTrimmedValue)
{
    // The blanks around -3000 are dropped before the conversion. $2D is hexadecimal, 2 * 16 + 13 =
    // 45. "45 min" is not read as 45: the whole value must be a number, or the default is
    // returned, as it is for the empty value.
    writeBytes(path(), "[SETTINGS]\r\nA= -3000 \r\nB=$2D\r\nC=45 min\r\nD=\r\nE=ERROR\r\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "A", 280), -3000);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "B", 280), 45);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "C", 280), 280);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "D", 280), 280);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "E", 280), 280);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "MISSING", 367), 367);
}

TEST_F(IniFileFixture, LargeFileWithLongLinesIsReadAndRewritten)
{
    // Megabytes of other lines, among them a 1 MB one without "=".
    QByteArray content = "[JUNK]\r\n" + QByteArray(1024 * 1024, 'j') + "\r\n";
    // Number and value differ on each line, so a lookup that matched only a prefix, such as
    // KEY9999 for KEY99999, would return the wrong text.
    for (int i = 0; i < 100000; ++i)
        content +=
            "KEY" + QByteArray::number(i) + "=value of line " + QByteArray::number(i) + "\r\n";
    content += "[SETTINGS]\r\nKEY=v\r\n";
    writeBytes(path(), content);
    {
        TIniFile ini(path());
        EXPECT_EQ(ini.ReadString("SETTINGS", "KEY", "ERROR"), "v");
        // This is the last line of [JUNK], reached only if the reader kept its place through the
        // megabyte line and all the keys before it.
        EXPECT_EQ(ini.ReadString("JUNK", "KEY99999", "ERROR"), "value of line 99999");
        ini.WriteString("SETTINGS", "KEY", "w");
        ini.UpdateFile();
    }
    // Drops the final "v\r\n", so that adding "w\r\n" gives the expected file: one byte replaced
    // and everything before it unchanged.
    content.chop(3);
    EXPECT_EQ(readBytes(path()), content + "w\r\n");
}

// Writing --------------------------------------------------------------------

struct Write
{
    const char* section;
    const char* key;
    // May contain line breaks and NUL bytes: the former are dropped on writing, the latter are
    // kept.
    std::string value;
};

struct WriteCase
{
    const char* name;
    // False leaves the path absent, which is a different start from a file that exists with no
    // bytes in it.
    bool fileExists;
    std::string before;
    // Applied in this order to one object and committed together.
    std::vector<Write> writes;
    // The whole file, byte for byte, including line ends and the lines that no write touches.
    std::string after;
};

// In KeysInWriteOrder the second write to A changes its value but not its place, giving A=3 before
// B=2. HandEditedFile combines the rules: the two known keys keep their spelling, indentation and
// own line ends, so "window top=280" still ends in a lone LF. COUNT DOWN is new and goes after
// that last entry, ahead of the blank line, with CRLF because the first line of the file ends so.
const std::vector<WriteCase> writeCases = {
    {"CreatesTheFile", false, "", {{"S", "K", "v"}}, "[S]\r\nK=v\r\n"},
    {"KeysInWriteOrder",
     false,
     "",
     {{"S", "A", "1"}, {"S", "B", "2"}, {"S", "A", "3"}},
     "[S]\r\nA=3\r\nB=2\r\n"},
    {"EmptyFile", true, "", {{"S", "K", "v"}}, "[S]\r\nK=v\r\n"},
    {"EmptyValueIsWritten", false, "", {{"S", "K", ""}}, "[S]\r\nK=\r\n"},
    // Replacing in place keeps the rest of the line.
    {"ReplacesInItsLine",
     true,
     "[S]\r\nK=old\r\nL=2\r\n",
     {{"S", "K", "new"}},
     "[S]\r\nK=new\r\nL=2\r\n"},
    {"KeepsSpellingAndBlanks",
     true,
     "[s]\n  k \t= old  \nl=2",
     {{"S", "K", "new value"}},
     "[s]\n  k \t= new value\nl=2"},
    {"ReplacesEmptyValue", true, "[S]\r\nK=\r\n", {{"S", "K", "v"}}, "[S]\r\nK=v\r\n"},
    {"ReplacesBlankValue", true, "[S]\r\nK=   \r\n", {{"S", "K", "v"}}, "[S]\r\nK=v\r\n"},
    {"TrailingBlanksDoNotPileUp",
     true,
     "[S]\r\nK=12  \r\n",
     {{"S", "K", "12  "}},
     "[S]\r\nK=12  \r\n"},
    // Saving the same values twice gives the same bytes (checked for every case).
    {"EmptyValueTakesTheBlanksAfterEquals",
     true,
     "[S]\r\nstart running= b\r\n",
     {{"S", "START RUNNING", ""}},
     "[S]\r\nstart running=\r\n"},
    {"ValueWithLeadingBlankReplacesTheBlanks",
     true,
     "[S]\r\nK=  old\r\n",
     {{"S", "K", " x"}},
     "[S]\r\nK= x\r\n"},
    // A value never brings lines of its own into the file.
    {"LineBreaksInAValueAreDropped",
     true,
     "[S]\r\nK=old\r\nL=2\r\n",
     {{"S", "K", "a\r\nSTART RUNNING=NO\r\n"}, {"S", "N", "\rb\nc\r"}},
     "[S]\r\nK=aSTART RUNNING=NO\r\nL=2\r\nN=bc\r\n"},
    {"EmptiesAValueWithoutRemovingTheKey",
     true,
     "[S]\r\nK=old\r\n",
     {{"S", "K", ""}},
     "[S]\r\nK=\r\n"},
    {"ReplacesFirstOfDuplicates",
     true,
     "[S]\r\nK=1\r\nK=2\r\n",
     {{"S", "K", "3"}},
     "[S]\r\nK=3\r\nK=2\r\n"},
    {"ReplacesInLaterSectionOfTheName",
     true,
     "[S]\r\nA=1\r\n[T]\r\n[S]\r\nK=1\r\n",
     {{"S", "K", "2"}},
     "[S]\r\nA=1\r\n[T]\r\n[S]\r\nK=2\r\n"},
    // Adding a key: after the last entry of the (first) section.
    {"AppendsAtEndOfSection",
     true,
     "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n",
     {{"S", "K", "v"}},
     "[S]\r\nA=1\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
    {"AppendsAfterHeaderOfEmptySection",
     true,
     "[S]\r\n[T]\r\n",
     {{"S", "K", "v"}},
     "[S]\r\nK=v\r\n[T]\r\n"},
    {"CommentBeforeNextSectionStaysThere",
     true,
     "[S]\r\nA=1\r\n; about T\r\n[T]\r\n",
     {{"S", "K", "v"}},
     "[S]\r\nA=1\r\nK=v\r\n; about T\r\n[T]\r\n"},
    {"LastLineWithoutLineEnd", true, "[S]\r\nA=1", {{"S", "K", "v"}}, "[S]\r\nA=1\r\nK=v\r\n"},
    {"HeaderWithoutLineEnd", true, "[S]", {{"S", "K", "v"}}, "[S]\r\nK=v\r\n"},
    // Added lines end as the file's first line does.
    {"CrOnlyFile", true, "[S]\rA=1\r", {{"S", "K", "v"}}, "[S]\rA=1\rK=v\r"},
    {"LfOnlyFile", true, "[S]\nA=1\n", {{"S", "K", "v"}}, "[S]\nA=1\nK=v\n"},
    {"LfOnlyFileWithoutLastLineEnd", true, "[S]\nA=1", {{"S", "K", "v"}}, "[S]\nA=1\nK=v\n"},
    {"LfOnlyFileGetsSection",
     true,
     "; mine\n[T]\nB=2\n",
     {{"S", "K", "v"}, {"S", "L", "w"}},
     "; mine\n[T]\nB=2\n[S]\nK=v\nL=w\n"},
    {"MixedFileFollowsItsFirstLine", true, "[S]\nA=1\r\n", {{"S", "K", "v"}}, "[S]\nA=1\r\nK=v\n"},
    {"FileWithoutLineEndGetsCrLf", true, "; c", {{"S", "K", "v"}}, "; c\r\n[S]\r\nK=v\r\n"},
    {"IntoFirstOfDuplicateSections",
     true,
     "[S]\r\nA=1\r\n[s]\r\nB=2\r\n",
     {{"S", "K", "v"}},
     "[S]\r\nA=1\r\nK=v\r\n[s]\r\nB=2\r\n"},
    // Adding the section: at the end of the file.
    {"AppendsSection", true, "[T]\r\nB=2\r\n", {{"S", "K", "v"}}, "[T]\r\nB=2\r\n[S]\r\nK=v\r\n"},
    {"AppendsSectionAfterUnendedLine",
     true,
     "[T]\r\nB=2",
     {{"S", "K", "v"}},
     "[T]\r\nB=2\r\n[S]\r\nK=v\r\n"},
    {"AppendsSectionAfterCr", true, "; c\r", {{"S", "K", "v"}}, "; c\r[S]\rK=v\r"},
    {"BomOnly", true, "\xEF\xBB\xBF", {{"S", "K", "v"}}, "\xEF\xBB\xBF[S]\r\nK=v\r\n"},
    {"BomBeforeSection",
     true,
     "\xEF\xBB\xBF[S]\r\nA=1\r\n",
     {{"S", "K", "v"}},
     "\xEF\xBB\xBF[S]\r\nA=1\r\nK=v\r\n"},
    // Bytes pass through, in values and in other lines.
    {"BytesPassThrough",
     true,
     "\0\xFF\r\n[S]\r\nK=\0\r\n\x80=\x81\r\n"s,
     {{"S", "K", "\xC3\xBC\0\xFE"s}, {"S", "N", "\x01\x7F"}},
     "\0\xFF\r\n[S]\r\nK=\xC3\xBC\0\xFE\r\n\x80=\x81\r\nN=\x01\x7F\r\n"s},
    // What a hand-edited file keeps through a save of our keys.
    {"HandEditedFile",
     true,
     "; Vornic settings\r\n[Other]\r\nx = 1\r\n\r\n[settings]\r\n  start running = NO  \r\n"
     "# not now\r\nwindow top=5\n\r\n[Later]\r\ny=2",
     {{"SETTINGS", "WINDOW TOP", "280"},
      {"SETTINGS", "START RUNNING", "YES"},
      {"SETTINGS", "COUNT DOWN", "YES"}},
     "; Vornic settings\r\n[Other]\r\nx = 1\r\n\r\n[settings]\r\n  start running = YES\r\n"
     "# not now\r\nwindow top=280\nCOUNT DOWN=YES\r\n\r\n[Later]\r\ny=2"},
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniWriteTest : public IniFileFixture, public ::testing::WithParamInterface<WriteCase>
{
};

// Checks a case three ways: the bytes after the commit, the values a new object reads from them,
// and the bytes after the same writes are saved a second time.
TEST_P(IniWriteTest, Writes)
{
    const WriteCase& c = GetParam();
    if (c.fileExists)
        writeBytes(path(), bytes(c.before));
    {
        TIniFile ini(path());
        for (const Write& w : c.writes)
            ini.WriteString(w.section, w.key, bytes(w.value));
        ini.UpdateFile();
    }
    const QByteArray saved = readBytes(path());
    EXPECT_EQ(printable(saved), printable(bytes(c.after)));

    // Each key reads back as last written, but for line breaks and the
    // blanks at the ends.
    const TIniFile reread(path());
    // A key written twice is checked twice, both times against its final value.
    for (const Write& w : c.writes) {
        QByteArray expected;
        // The loop runs over all the writes, so the last one for the key decides: A in
        // KeysInWriteOrder is first expected as "1", then as "3". Sections are not compared, so a
        // case must not write different values to one key name in two sections.
        for (const Write& later : c.writes) {
            // One side has to be a QByteArray, or the two pointers would be compared and not the
            // text. The match is exact, so a case must spell a repeated key the same way each
            // time. The value is then reduced as a save and a read reduce it: "\rb\nc\r" becomes
            // "bc" and " x" becomes "x". Removal of enclosing quotes on reading is not modelled
            // here.
            if (QByteArray(later.key) == w.key)
                expected = bytes(later.value).replace('\r', "").replace('\n', "").trimmed();
        }
        EXPECT_EQ(reread.ReadString(w.section, w.key, "ERROR"), expected) << w.key;
    }

    // The same values saved again leave the same bytes.
    {
        // Starts from the file just saved, so every key now exists and is replaced in place.
        // Blanks that the first save wrote must be replaced too, or "K=12  " would grow by two
        // blanks with each save.
        TIniFile again(path());
        for (const Write& w : c.writes)
            again.WriteString(w.section, w.key, bytes(w.value));
        again.UpdateFile();
    }
    // Compared with the first result, not with the table, so a wrong first save and an unstable
    // second one are reported separately.
    EXPECT_EQ(printable(readBytes(path())), printable(saved));
}

INSTANTIATE_TEST_SUITE_P(Rules, IniWriteTest, ::testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileFixture, WriteIntegerWritesDecimal)
{
    {
        TIniFile ini(path());
        ini.WriteInteger("S", "A", -3000);
        // The lowest value has no positive counterpart in 32 bits, so a conversion that negated it
        // first would overflow.
        ini.WriteInteger("S", "B", std::numeric_limits<qint32>::min());
        ini.WriteInteger("S", "C", 0);
    }
    // There is no call of UpdateFile() above; the bytes are here because the destructor committed
    // them.
    EXPECT_EQ(readBytes(path()), "[S]\r\nA=-3000\r\nB=-2147483648\r\nC=0\r\n");
}

TEST_F(IniFileFixture, WritesWaitForTheCommitAndReadBackMeanwhile)
{
    writeBytes(path(), "[S]\r\nK=old\r\n");
    {
        TIniFile ini(path());
        ini.WriteString("S", "K", "new");
        ini.WriteString("S", "N", "added");
        // Reads the file directly while the object still holds both writes, so the old content
        // must be there.
        EXPECT_EQ(readBytes(path()), "[S]\r\nK=old\r\n");
        // Answered from the pending writes, both for a replaced value and for a key the file does
        // not have yet.
        EXPECT_EQ(ini.ReadString("S", "K", "ERROR"), "new");
        EXPECT_EQ(ini.ReadString("S", "N", "ERROR"), "added");
    }
    // Released without UpdateFile(): the destructor commits.
    EXPECT_EQ(readBytes(path()), "[S]\r\nK=new\r\nN=added\r\n");
}

// Two commits happen here, the explicit one and that of the destructor; with nothing written,
// neither may create an empty file.
TEST_F(IniFileFixture, CommitWithoutWritesLeavesNoFile)
{
    {
        TIniFile ini(path());
        ini.UpdateFile();
    }
    EXPECT_FALSE(QFileInfo::exists(path()));
}

} // namespace
