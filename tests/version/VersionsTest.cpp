// SPDX-License-Identifier: MIT
#include "ExpectedVersionInfo.h"
#include "VersionFixtures.h"

#include "ElfImageWriter.h"
#include "PeImageWriter.h"
#include "version/VersionSectionName.h"
#include "version/Versions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fields = std::vector<QString>;

// The tests compare whole vectors, so this order is a contract: it must match the order of
// tenEntries() and kExpectedVersionTexts. Tests also rely on positions, FileVersion being index 2
// and Comments the last.
Fields fields(const TFileVersionInfo& v)
{
    return {v.CompanyName,    v.FileDescription, v.FileVersion,      v.InternalName,
            v.LegalCopyright, v.LegalTrademarks, v.OriginalFilename, v.ProductName,
            v.ProductVersion, v.Comments};
}

Fields notDefined()
{
    // The count must equal the number of texts fields() returns; vectors of different length never
    // compare equal.
    return Fields(10, QStringLiteral("Not defined"));
}

// Keeps the texts and drops the keys, so a result can be compared with fields() only while
// tenEntries() lists its entries in the same order.
Fields fixtureTexts()
{
    Fields texts;
    for (const auto& entry : VersionFixtures::tenEntries())
        texts.push_back(QString::fromStdString(entry.second));
    return texts;
}

// Wraps a version block in an ELF image as the section the reader looks for, next to a one-byte
// .text. The block goes in as given, so a test can pass one that is cut short or has another table
// key.
QByteArray elfWith(const QByteArray& block)
{
    return VersionFixtures::bytes(ElfImageWriter::build(
        {{".text", {0xC3}}, {kVersionSectionName, VersionFixtures::vector(block)}}, true, false));
}

class VersionsTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a directory to write to.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(VersionFixtures::writeFile(path, bytes));
        return path;
    }

    // A copy of an executable, changed by a binutils tool; empty when the tool is missing.
    QString toolCopy(const QString& source, const QString& tool, const QStringList& arguments)
    {
        // Callers take the empty path as the sign to skip, so a machine without binutils reports a
        // skipped test and not a failed one.
        if (tool.isEmpty() || !QFileInfo(tool).isExecutable())
            return {};
        const QString copy = m_dir.filePath(QFileInfo(source).fileName() + u".copy");
        // QFile::copy() refuses to overwrite, so an earlier copy has to go first. When there is
        // none, remove() just returns false, which is ignored.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(source, copy));
        QProcess process;
        // The tool gets the copy as its last argument and changes it in place; the source
        // executable stays as built.
        process.start(tool, arguments + QStringList{copy});
        // -1 waits without a time limit. The result is also false when the tool could not be
        // started.
        EXPECT_TRUE(process.waitForFinished(-1));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return copy;
    }

    // Deletes the directory with its files when the fixture is destroyed; googletest makes a new
    // fixture for each test, so file names need to differ only within one test.
    QTemporaryDir m_dir;
};

#ifdef VORNIC_EXECUTABLE
TEST_F(VersionsTest, ProgramCarriesTheBuildsVersionData)
{
    EXPECT_EQ(GetAppVersion(QStringLiteral(VORNIC_EXECUTABLE)), QStringLiteral("1.0.1.0"));
    Fields expected;
    for (const char* text : kExpectedVersionTexts)
        expected.push_back(QString::fromUtf8(text));
    EXPECT_EQ(fields(LoadVersionInfo(QStringLiteral(VORNIC_EXECUTABLE))), expected);
}

TEST_F(VersionsTest, VersionDataOutlivesStrip)
{
    const QString stripped =
        toolCopy(QStringLiteral(VORNIC_EXECUTABLE), QStringLiteral(VERSION_STRIP),
                 {QStringLiteral("--strip-all")});
    if (stripped.isEmpty())
        GTEST_SKIP() << "strip not found";
    EXPECT_EQ(GetAppVersion(stripped), QStringLiteral("1.0.1.0"));
}

// The counterpart of the tests above: the same program with just this section removed must lose
// all ten fields, which ties the data to the section.
TEST_F(VersionsTest, ProgramWithoutTheSectionHasNoVersion)
{
    const QString removed =
        toolCopy(QStringLiteral(VORNIC_EXECUTABLE), QStringLiteral(VERSION_OBJCOPY),
                 {QStringLiteral("--remove-section=") + QLatin1String(kVersionSectionName)});
    if (removed.isEmpty())
        GTEST_SKIP() << "objcopy not found";
    EXPECT_EQ(GetAppVersion(removed), QStringLiteral("Not defined"));
    EXPECT_EQ(fields(LoadVersionInfo(removed)), notDefined());
}
#endif

TEST_F(VersionsTest, VersionDataOutlivesSectionGarbageCollection)
{
    EXPECT_EQ(GetAppVersion(QStringLiteral(VERSION_FIXTURE_GC)), QStringLiteral("1.0.1.0"));
}

TEST_F(VersionsTest, RunningTestHasNoVersionData)
{
    EXPECT_EQ(GetAppVersion(), QStringLiteral("Not defined"));
    EXPECT_EQ(fields(LoadVersionInfo(QCoreApplication::applicationFilePath())), notDefined());
}

// Writes a file into dir and gives its path.
QString written(const QString& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir + u'/' + QLatin1String(name);
    EXPECT_TRUE(VersionFixtures::writeFile(path, bytes));
    return path;
}

// One row of the table below. The path is made by a function because the rows are built before any
// fixture, and so before its temporary directory, exists.
struct NoVersionCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<QString(const QString& dir)> make;
};

void PrintTo(const NoVersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoVersionDataTest : public VersionsTest, public ::testing::WithParamInterface<NoVersionCase>
{
};

TEST_P(NoVersionDataTest, EveryFieldIsNotDefined)
{
    // make() runs here, when m_dir exists; it may write a file there or only name a path.
    EXPECT_EQ(fields(LoadVersionInfo(GetParam().make(m_dir.path()))), notDefined());
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoVersionDataTest,
    ::testing::Values(
        NoVersionCase{"TextFile",
                      [](const QString& d) { return written(d, "notes.txt", "Not a program\n"); }},
        NoVersionCase{"EmptyFile", [](const QString& d) { return written(d, "empty", {}); }},
        NoVersionCase{"MissingFile", [](const QString& d) { return d + u"/missing"; }},
        NoVersionCase{"Directory", [](const QString& d) { return d; }},
        NoVersionCase{"EmptyPath", [](const QString&) { return QString(); }},
        NoVersionCase{"ExecutableWithoutTheSection",
                      [](const QString&) { return QStringLiteral(VERSION_FIXTURE_PLAIN); }},
        NoVersionCase{"ElfWithOtherSections",
                      [](const QString& d) {
                          return written(d, "other.o",
                                         VersionFixtures::bytes(ElfImageWriter::build(
                                             {{".data", {1, 2, 3, 4}}}, true, false)));
                      }},
        NoVersionCase{"OnlyAnotherStringTable",
                      [](const QString& d) {
                          // The section and all ten entries are present, but under the key
                          // 040704B0 instead of 040904E4, and entries under that key must not be
                          // used.
                          return written(d, "german.o",
                                         elfWith(VersionFixtures::block(
                                             "040704B0", VersionFixtures::tenEntries())));
                      }},
        NoVersionCase{"TruncatedBlock",
                      [](const QString& d) {
                          // The section is found, but holds only the first 200 bytes of the block.
                          return written(d, "cut.o",
                                         elfWith(VersionFixtures::standardBlock().left(200)));
                      }}),
    [](const ::testing::TestParamInfo<NoVersionCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(VersionsTest, ReadsEveryEntryOfAnElfSection)
{
    EXPECT_EQ(fields(LoadVersionInfo(
                  file(QStringLiteral("fixture.o"), elfWith(VersionFixtures::standardBlock())))),
              fixtureTexts());
}

TEST_F(VersionsTest, ReadsTheVersionResourceOfAPeImage)
{
    // Both rounds use the same path, so the second image must fully replace the first; the trace
    // tells which form failed.
    for (bool pe32Plus : {false, true}) {
        SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
        const QString path =
            file(QStringLiteral("fixture.exe"),
                 VersionFixtures::bytes(PeImageWriter::build(
                     VersionFixtures::vector(VersionFixtures::standardBlock()), pe32Plus)));
        EXPECT_EQ(GetAppVersion(path), QStringLiteral("1.0.1.0"));
        EXPECT_EQ(fields(LoadVersionInfo(path)), fixtureTexts());
    }
}

TEST_F(VersionsTest, MissingEntryIsNotDefinedAlone)
{
    VersionFixtures::Strings strings = VersionFixtures::tenEntries();
    // Works because Comments is last both here and in fields(), so expected.back() below is the
    // same entry.
    strings.pop_back(); // Comments
    const TFileVersionInfo info = LoadVersionInfo(
        file(QStringLiteral("nocomments.o"), elfWith(VersionFixtures::block("040904E4", strings))));
    Fields expected = fixtureTexts();
    expected.back() = QStringLiteral("Not defined");
    EXPECT_EQ(fields(info), expected);
}

// Nothing of one load shows in the next: a file with fewer entries gets
// "Not defined" for the rest.
TEST_F(VersionsTest, EachLoadStandsAlone)
{
    // Fatal, because the later checks show nothing about leftovers unless this load really filled
    // all ten fields.
    ASSERT_EQ(fields(LoadVersionInfo(
                  file(QStringLiteral("full.o"), elfWith(VersionFixtures::standardBlock())))),
              fixtureTexts());

    Fields expected = notDefined();
    // Index 2 is FileVersion in the order of fields().
    expected[2] = QStringLiteral("2.0");
    EXPECT_EQ(fields(LoadVersionInfo(
                  file(QStringLiteral("one.o"),
                       elfWith(VersionFixtures::block("040904E4", {{"FileVersion", "2.0"}}))))),
              expected);

    EXPECT_EQ(fields(LoadVersionInfo(m_dir.filePath(QStringLiteral("missing")))), notDefined());
}

} // namespace
