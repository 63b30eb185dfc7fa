#include "app/Unit2.h"
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "tests/help/WorkingDirectory.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TPageControl.h"
#include "widgets/TSpeedButton.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

class HelpCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form1->PageControl1->setActivePage(Form1->TabSheet3);
        Form1->show();
    }

    void pressHelp() { QTest::mouseClick(Form1->HelpBut, Qt::LeftButton); }
    QStringList& viewed() { return program.platform.helpViewer.opened; }

    FakeProgram program;
    WorkingDirectory cwd;
};

struct HelpFileCase
{
    const char* situation;
    const char* workingFolder; // empty: the temporary folder itself
    std::function<void(const FakePlatform&, const WorkingDirectory&)> prepare;
    bool opensViewer;
};

TEST(HelpCommand, ViewerOnlyForAFileInTheWorkingDirectory)
{
    const HelpFileCase cases[] = {
        {"file in the working directory", "",
         [](const FakePlatform&, const WorkingDirectory& cwd) {
             touch(cwd.filePath(QStringLiteral("vornic.chm")));
         },
         true},
        {"no file", "", [](const FakePlatform&, const WorkingDirectory&) {}, false},
        {"directory of that name", "",
         [](const FakePlatform&, const WorkingDirectory& cwd) {
             ASSERT_TRUE(QDir(cwd.path()).mkdir(QStringLiteral("vornic.chm")));
         },
         false},
        {"file beside the executable only", "",
         [](const FakePlatform& platform, const WorkingDirectory&) {
             touch(platform.dir.filePath(QStringLiteral("vornic.chm")));
         },
         false},
        // The working folder is one entry of the search, ";" and all.
        {"working folder a;b holding the file", "a;b",
         [](const FakePlatform&, const WorkingDirectory& cwd) {
             touch(cwd.filePath(QStringLiteral("vornic.chm")));
         },
         true},
        {"working folder a;b, the file only in a;b/b", "a;b",
         [](const FakePlatform&, const WorkingDirectory& cwd) {
             ASSERT_TRUE(QDir(cwd.path()).mkdir(QStringLiteral("b")));
             touch(cwd.filePath(QStringLiteral("b/vornic.chm")));
         },
         false},
        {"working folder a;b, the file only in the folder a beside it", "a;b",
         [](const FakePlatform&, const WorkingDirectory& cwd) {
             ASSERT_TRUE(QDir(cwd.path()).mkpath(QStringLiteral("../a")));
             touch(cwd.filePath(QStringLiteral("../a/vornic.chm")));
         },
         false},
    };
    for (const HelpFileCase& c : cases) {
        SCOPED_TRACE(c.situation);
        FakeProgram program;
        WorkingDirectory cwd(QString::fromUtf8(c.workingFolder));
        c.prepare(program.platform, cwd);
        Form1->PageControl1->setActivePage(Form1->TabSheet3);
        Form1->show();
        QTest::mouseClick(Form1->HelpBut, Qt::LeftButton);
        if (c.opensViewer) {
            // The name as the application holds it, not a path the search made.
            EXPECT_EQ(program.platform.helpViewer.opened,
                      QStringList{QStringLiteral("vornic.chm")});
            EXPECT_FALSE(HelpForm->isVisible());
        } else {
            EXPECT_TRUE(program.platform.helpViewer.opened.isEmpty());
            EXPECT_TRUE(HelpForm->isVisible());
            EXPECT_EQ(HelpForm->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        }
    }
}

TEST_F(HelpCommandTest, EachPressOpensTheViewerAgain)
{
    touch(cwd.filePath(QStringLiteral("vornic.chm")));
    pressHelp();
    pressHelp();
    EXPECT_EQ(viewed().size(), 2);
}

TEST_F(HelpCommandTest, HelpFileNameWithAFolderIsSearchedByItsNameInTheWorkingDirectory)
{
    Application->setHelpFile(QStringLiteral("docs/vornic.chm"));
    touch(cwd.filePath(QStringLiteral("vornic.chm")));
    pressHelp();
    EXPECT_EQ(viewed(), QStringList{QStringLiteral("docs/vornic.chm")});
}

TEST_F(HelpCommandTest, HHOpensTheContentsOnlyForCommandAndDataZero)
{
    const struct
    {
        quint16 command;
        qint32 data;
        bool opens;
    } cases[] = {
        {0, 0, true},   {1, 0, false},      {0, 1, false},
        {0, -1, false}, {0xFFFF, 0, false}, {15, 0x7FFFFFFF, false},
    };
    for (const auto& c : cases) {
        viewed().clear();
        bool callHelp = true;
        EXPECT_FALSE(Form1->HH(c.command, c.data, callHelp)) << c.command << "," << c.data;
        EXPECT_FALSE(callHelp) << c.command << "," << c.data;
        EXPECT_EQ(viewed().size(), c.opens ? 1 : 0) << c.command << "," << c.data;
    }
    EXPECT_FALSE(HelpForm->isVisible());
}

} // namespace
