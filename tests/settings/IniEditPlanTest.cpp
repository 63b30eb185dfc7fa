// SPDX-License-Identifier: MIT
#include "IniTestFiles.h"

#include "base/FileIo.h"
#include "settings/IniEditPlan.h"
#include "settings/SafeFileWriter.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Found by gtest next to the type, outside the unnamed namespace.
void PrintTo(const IniEdit& e, std::ostream* os)
{
    *os << '{' << e.at << ", " << e.remove << ", \"" << printable(e.insert) << "\"}";
}

namespace {

// The old content in an anonymous file, read from its start as a commit reads.
class OldContent
{
public:
    // nullopt leaves m_fd as it was made, which stands for no file yet; empty bytes make a real
    // file of length 0.
    explicit OldContent(const std::optional<QByteArray>& bytes)
    {
        if (!bytes)
            return;
        m_fd.reset(::memfd_create("old-content", MFD_CLOEXEC));
        EXPECT_GE(m_fd.get(), 0);
        EXPECT_EQ(::write(m_fd.get(), bytes->constData(), size_t(bytes->size())), bytes->size());
        // Writing left the offset at the end, and a reader that goes on from there would see an
        // empty file.
        EXPECT_EQ(::lseek(m_fd.get(), 0, SEEK_SET), 0);
    }

    // The descriptor stays owned here and is valid as long as this object.
    int fd() const { return m_fd.get(); }

private:
    FileIo::Fd m_fd;
};

// Names a table's case after its `name`.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    // gtest takes letters, digits and underscores in these names and wants each to be unique
    // within its suite.
    return info.param.name;
}

// Collects the new content from byte `from` on. The callback returns true to ask for more, and
// pieces are appended in the order they come.
QByteArray produced(const IniEditPlan& plan, int fd, qint64 from)
{
    QByteArray out;
    EXPECT_TRUE(plan.produce(fd, from, [&](const char* data, qsizetype size) {
        out.append(data, size);
        return true;
    }));
    return out;
}

struct PlanCase
{
    const char* name;
    std::optional<QByteArray> old; // nullopt: no file yet
    std::vector<IniWrite> writes;
    // Each is the offset in the old content, the bytes to remove there and the bytes to insert. In
    // "[S]\r\nA=old" the value starts at 7 and is 3 long, so a new value is {7, 3, "new"}.
    std::vector<IniEdit> edits;
    QByteArray result;
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

// Offsets count in the old file, unmoved by other edits: in "[S]\nA=1\nB=2\n" the values stand at
// 6 and 10 whatever replaces the first. For "A =  old" a plain value goes in at 9 behind the
// blanks, while " x" brings its own and replaces 5 bytes from 7. New lines take the file's own
// line break, and CR LF where it has none yet.
const PlanCase planCases[] = {
    {"NoFileGetsANewSectionInCrLf",
     std::nullopt,
     {{"S", "A", "1"}},
     {{0, 0, "[S]\r\nA=1\r\n"}},
     "[S]\r\nA=1\r\n"},
    {"EmptyFileAsNoFile", "", {{"S", "A", "1"}}, {{0, 0, "[S]\r\nA=1\r\n"}}, "[S]\r\nA=1\r\n"},
    {"ByteOrderMarkAloneStaysFirst",
     "\xEF\xBB\xBF",
     {{"S", "A", "1"}},
     {{3, 0, "[S]\r\nA=1\r\n"}},
     "\xEF\xBB\xBF[S]\r\nA=1\r\n"},
    {"KeyTakesOnlyItsValue",
     "[S]\r\nA=old\r\nB=2\r\n",
     {{"S", "A", "new"}},
     {{7, 3, "new"}},
     "[S]\r\nA=new\r\nB=2\r\n"},
    {"BlanksAfterEqualsStay",
     "[S]\nA =  old\n",
     {{"S", "A", "new"}},
     {{9, 3, "new"}},
     "[S]\nA =  new\n"},
    {"ValueWithItsOwnBlanksReplacesThem",
     "[S]\nA =  old\n",
     {{"S", "A", " x"}},
     {{7, 5, " x"}},
     "[S]\nA = x\n"},
    {"EmptyValueIsFilled", "[S]\nA=\n", {{"S", "A", "v"}}, {{6, 0, "v"}}, "[S]\nA=v\n"},
    {"NamesMatchWithoutCase",
     "[settings]\nstart time = 5\n",
     {{"SETTINGS", "START TIME", "30"}},
     {{24, 1, "30"}},
     "[settings]\nstart time = 30\n"},
    {"NewKeyAfterTheSectionsLastKeyNotItsComments",
     "[S]\nA=1\n\n; note\n[T]\nX=1\n",
     {{"S", "B", "2"}},
     {{8, 0, "B=2\n"}},
     "[S]\nA=1\nB=2\n\n; note\n[T]\nX=1\n"},
    {"NewKeyAfterAnUnbrokenLastLine",
     "[S]\r\nA=1",
     {{"S", "B", "2"}},
     {{8, 0, "\r\nB=2\r\n"}},
     "[S]\r\nA=1\r\nB=2\r\n"},
    {"KeyInALaterSectionOfTheNameNewKeyInTheFirst",
     "[S]\nA=1\n[T]\n[s]\nB=1\n",
     {{"S", "B", "2"}, {"S", "C", "3"}},
     {{8, 0, "C=3\n"}, {18, 1, "2"}},
     "[S]\nA=1\nC=3\n[T]\n[s]\nB=2\n"},
    {"NewSectionAfterAnUnbrokenLastLine",
     "[T]\nX=1",
     {{"S", "A", "1"}},
     {{7, 0, "\n[S]\nA=1\n"}},
     "[T]\nX=1\n[S]\nA=1\n"},
    {"CrAloneIsTheFilesLineBreak",
     "[T]\rX=1\r",
     {{"S", "A", "1"}},
     {{8, 0, "[S]\rA=1\r"}},
     "[T]\rX=1\r[S]\rA=1\r"},
    {"EditsInFileOrder",
     "[S]\nA=1\nB=2\n",
     {{"S", "B", "x"}, {"S", "A", "y"}},
     {{6, 1, "y"}, {10, 1, "x"}},
     "[S]\nA=y\nB=x\n"},
    {"TwoNewSectionsInTheOrderWritten",
     "",
     {{"S", "A", "1"}, {"T", "B", "2"}, {"s", "C", "3"}},
     {{0, 0, "[S]\r\nA=1\r\nC=3\r\n"}, {0, 0, "[T]\r\nB=2\r\n"}},
     "[S]\r\nA=1\r\nC=3\r\n[T]\r\nB=2\r\n"},
};

class IniEditPlanTest : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(IniEditPlanTest, PlacesEachWrite)
{
    const PlanCase& c = GetParam();
    // Must outlive the calls to produced() below, which read the old bytes through its descriptor.
    const OldContent old(c.old);
    const std::optional<IniEditPlan> plan = PlanIniEdits(c.writes, old.fd());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->edits, c.edits);
    // No file counts as size 0, like an empty one.
    EXPECT_EQ(plan->oldSize, c.old.value_or(QByteArray()).size());
    EXPECT_EQ(printable(produced(*plan, old.fd(), 0)), printable(c.result));
    // A writer keeps the leading bytes that stay and asks only for the rest.
    const qint64 unchanged = plan->unchanged();
    // Too large a count fails here: where "old" at offset 7 becomes "new", a count of 8 would
    // compare 'o' with 'n'.
    EXPECT_EQ(c.old.value_or(QByteArray()).left(unchanged), c.result.left(unchanged));
    EXPECT_EQ(printable(produced(*plan, old.fd(), unchanged)), printable(c.result.mid(unchanged)));
}

INSTANTIATE_TEST_SUITE_P(Files, IniEditPlanTest, ::testing::ValuesIn(planCases),
                         caseName<PlanCase>);

TEST(IniEditPlanFailure, UnreadableFileHasNoPlan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("write-only.ini")));
    // Opened for writing only, so reading fails for root too, which taking away permissions would
    // not ensure.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A file that cannot be read must not pass for an empty one, or a save would plan as if there
    // were no old content to keep.
    EXPECT_FALSE(PlanIniEdits({{"S", "A", "1"}}, fd));
    ::close(fd);
}

struct PathCase
{
    const char* name;
    int links; // 0: no file yet
    bool mayRewriteInPlace;
    // In the order replace, inPlace; {false, false} means the save is refused.
    SafeFileWriter::Paths paths;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// Replacing a file with two links would cut the other name off from the new content, so it is
// rewritten in place, and that needs exclusion. With neither way left nothing may be written. A
// new file has nothing to rewrite, so exclusion makes no difference to it.
const PathCase pathCases[] = {
    {"NewFileIsOnlyReplaced", 0, true, {true, false}},
    {"NewFileWithoutExclusion", 0, false, {true, false}},
    {"SingleLinkReplacedElseInPlace", 1, true, {true, true}},
    {"SingleLinkWithoutExclusionOnlyReplaced", 1, false, {true, false}},
    {"HardLinkedOnlyInPlace", 2, true, {false, true}},
    {"HardLinkedWithoutExclusionRefused", 2, false, {false, false}},
};

class SavePathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(SavePathTest, ChoosesTheWays)
{
    const PathCase& c = GetParam();
    struct stat st = {};
    // The link count is the one field filled in; the others stay zero.
    st.st_nlink = nlink_t(c.links);
    // A null stat stands for a file that does not exist yet.
    const SafeFileWriter::Paths paths =
        SafeFileWriter::PlanPaths(c.links > 0 ? &st : nullptr, c.mayRewriteInPlace);
    EXPECT_EQ(paths.replace, c.paths.replace);
    EXPECT_EQ(paths.inPlace, c.paths.inPlace);
}

INSTANTIATE_TEST_SUITE_P(Files, SavePathTest, ::testing::ValuesIn(pathCases), caseName<PathCase>);

} // namespace
