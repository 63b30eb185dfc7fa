// SPDX-License-Identifier: MIT
#include "platform/FileSearch.h"
#include "tests/WorkingDirectory.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders under the working directory:
//   a/x.chm    a file
//   b/         empty
//   c/x.chm/   a directory of that name
//   d/x.chm    another file
//   b;a/       empty, its name holding the old list separator
//   e;f/x.chm  a file in such a folder
// "{T}" in a case stands for the working directory's absolute path.
class FileSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir root(cwd.path());
        for (const char* sub : {"a", "b", "c/x.chm", "d", "b;a", "e;f"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
        for (const char* file : {"a/x.chm", "d/x.chm", "e;f/x.chm"}) {
            QFile f(root.filePath(QString::fromLatin1(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    QString expand(const char* text) const
    {
        return QString::fromUtf8(text).replace(QStringLiteral("{T}"), cwd.path());
    }

    WorkingDirectory cwd;
};

struct SearchCase
{
    const char* name;
    std::vector<const char*> dirs;
    const char* expected;
};

TEST_F(FileSearchTest, FindsTheFirstEntryHoldingTheFile)
{
    const SearchCase cases[] = {
        {"x.chm", {}, ""},
        {"x.chm", {"", "", ""}, ""},
        {"x.chm", {"{T}/b"}, ""},
        {"x.chm", {"{T}/a"}, "{T}/a/x.chm"},
        // No second separator where the entry already ends in one.
        {"x.chm", {"{T}/a/"}, "{T}/a/x.chm"},
        {"x.chm", {"{T}/b", "{T}/a"}, "{T}/a/x.chm"},
        {"x.chm", {"", "{T}/b", "", "{T}/a", ""}, "{T}/a/x.chm"},
        {"x.chm", {"{T}/d", "{T}/a"}, "{T}/d/x.chm"},
        // A directory of that name is not the file.
        {"x.chm", {"{T}/c"}, ""},
        {"x.chm", {"{T}/c", "{T}/a"}, "{T}/a/x.chm"},
        // Relative entries count from the working directory.
        {"x.chm", {"b", "a"}, "a/x.chm"},
        {"x.chm", {"{T}/nowhere", "{T}/a"}, "{T}/a/x.chm"},
        // A ";" is part of the folder's name: "b;a" is not "b" then "a".
        {"x.chm", {"{T}/b;a"}, ""},
        {"x.chm", {"b;a"}, ""},
        {"x.chm", {"{T}/e;f"}, "{T}/e;f/x.chm"},
        {"x.chm", {"{T}/b;a", "e;f"}, "e;f/x.chm"},
        // The name itself is tried before the list.
        {"a/x.chm", {"{T}/d"}, "a/x.chm"},
        {"c/x.chm", {"{T}/d"}, ""},
        {"", {"{T}/a"}, ""},
        {"y.chm", {"{T}/a", "{T}/b", "{T}/c", "{T}/d", "{T}/e;f"}, ""},
    };
    for (const SearchCase& c : cases) {
        QList<QByteArray> dirs;
        std::string shown;
        for (const char* dir : c.dirs) {
            dirs << QFile::encodeName(expand(dir));
            shown += std::string(shown.empty() ? "" : ", ") + "\"" + dir + "\"";
        }
        EXPECT_EQ(FileSearch(QByteArray(c.name), dirs), QFile::encodeName(expand(c.expected)))
            << "name \"" << c.name << "\" in {" << shown << "}";
    }
}

// A working folder named in Latin-1 under a UTF-8 locale: text would turn
// its byte into a replacement character and look elsewhere.
TEST_F(FileSearchTest, NativeNamesKeepTheirBytes)
{
    const QByteArray folder = QFile::encodeName(cwd.path()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const int fd = ::open(QByteArray(folder + "/x.chm").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chdir(folder.constData()), 0);

    EXPECT_EQ(CurrentDirectory(), folder);
    EXPECT_EQ(FileSearch(QByteArray("x.chm"), {folder}), "x.chm");
    EXPECT_EQ(FileSearch(QByteArray("y/../x.chm"), {folder}), QByteArray());
    EXPECT_EQ(FileSearch(QByteArray("x.chm"), QList<QByteArray>{QByteArray(), folder + "/"}),
              "x.chm");
    ASSERT_EQ(::chdir(QFile::encodeName(cwd.path()).constData()), 0);
    EXPECT_EQ(FileSearch(QByteArray("x.chm"), {QByteArray("/nowhere"), folder}), folder + "/x.chm");
}

TEST(ExtractFileName, TakesTheTextAfterTheLastSlash)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"vornic.chm", "vornic.chm"},
        {"/opt/vornic/vornic.chm", "vornic.chm"},
        {"docs/help/vornic.chm", "vornic.chm"},
        {"docs/", ""},
        {"", ""},
        // Only "/" separates here; the other platform's separators are name characters.
        {"C:help\\vornic.chm", "C:help\\vornic.chm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected))
            << c.path;
}

} // namespace
