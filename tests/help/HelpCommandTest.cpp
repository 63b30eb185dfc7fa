// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/WorkingDirectory.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TPageControl.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TTabSheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Pressing Help either hands the help file's name to the viewer, when a file of that name is in
// the working directory, or shows HelpForm instead. A test puts files in place with touch, presses
// the button or F1, then reads the requests recorded in helpViewer.opened. FakeProgram supplies
// that record and WorkingDirectory the folder that is searched. The table of search cases builds
// both anew for each row, while the fixture's tests keep one pair throughout and clear the record
// between rounds.
void touch(const QString& path)
{
    QFile f(path);
    // Opening for writing creates the empty file, and QFile's destructor closes it. A failed
    // ASSERT returns from touch only, so the caller still carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

class HelpCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The button is pressed with mouse events, so its page has to be in front.
        Controls().PageControl1->setActivePage(Controls().TabSheet3);
        Form1->show();
    }

    void pressHelp() { QTest::mouseClick(Controls().HelpBut, Qt::LeftButton); }
    // A reference to the live record, so a test can clear it as well as read it.
    QStringList& viewed() { return program.platform.helpViewer.opened; }

    FakeProgram program;
    WorkingDirectory cwd;
};

// One row of the search table: prepare fills the folders before Help is pressed, and opensViewer
// says which of the two outcomes must follow.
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
             // The name exists but is no file, so a mere check for existence would wrongly open
             // the viewer.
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
             // With the working folder T/a;b, a path split at ";" would give T/a and the relative
             // b, which leads to T/a;b/b. The file is put there to catch the second half.
             ASSERT_TRUE(QDir(cwd.path()).mkdir(QStringLiteral("b")));
             touch(cwd.filePath(QStringLiteral("b/vornic.chm")));
         },
         false},
        {"working folder a;b, the file only in the folder a beside it", "a;b",
         [](const FakePlatform&, const WorkingDirectory& cwd) {
             // The first half of the same split: from T/a;b, "../a" is T/a.
             ASSERT_TRUE(QDir(cwd.path()).mkpath(QStringLiteral("../a")));
             touch(cwd.filePath(QStringLiteral("../a/vornic.chm")));
         },
         false},
    };
    for (const HelpFileCase& c : cases) {
        SCOPED_TRACE(c.situation);
        // Made inside the loop, so no request or file of one row reaches the next.
        FakeProgram program;
        WorkingDirectory cwd(QString::fromUtf8(c.workingFolder));
        c.prepare(program.platform, cwd);
        Controls().PageControl1->setActivePage(Controls().TabSheet3);
        Form1->show();
        QTest::mouseClick(Controls().HelpBut, Qt::LeftButton);
        if (c.opensViewer) {
            // The name as the application holds it, not a path the search made.
            EXPECT_EQ(program.platform.helpViewer.opened,
                      QStringList{QStringLiteral("vornic.chm")});
            EXPECT_FALSE(HelpForm->isVisible());
        } else {
            // Exactly one outcome is allowed: the help window stands in for the viewer and is not
            // shown beside it.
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

// F1 reaches the same command as the Help button from whichever control
// has the focus, on any page.
TEST_F(HelpCommandTest, F1IsTheHelpButtonFromAnyControl)
{
    Form1->activateWindow();
    // A widget has the keyboard focus only while its window is active, so the hasFocus checks
    // below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    const struct
    {
        TTabSheet* page;
        QWidget* control;
    } stops[] = {{Controls().TabSheet1, Controls().Stop},
                 {Controls().TabSheet2, Controls().SetTime},
                 {Controls().TabSheet4, Controls().SetWav},
                 {Controls().TabSheet3, Controls().PageControl1}};
    touch(cwd.filePath(QStringLiteral("vornic.chm")));
    for (const auto& stop : stops) {
        viewed().clear();
        // The page comes first, since a control on a hidden page cannot take the focus.
        Controls().PageControl1->setActivePage(stop.page);
        stop.control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(stop.control->hasFocus()) << qPrintable(stop.control->objectName());
        // Sent to the widget that really holds the focus, which is another one if the control has
        // a focus proxy.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(viewed(), QStringList{QStringLiteral("vornic.chm")})
            << qPrintable(stop.control->objectName());
    }
    // Without the file, the help window, as from the button.
    QFile::remove(cwd.filePath(QStringLiteral("vornic.chm")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_TRUE(HelpForm->isVisible());
    // The fixture has no TearDown to hide the window.
    HelpForm->hide();
}

TEST_F(HelpCommandTest, HelpFileNameWithAFolderIsSearchedByItsNameInTheWorkingDirectory)
{
    // The test makes no docs folder, so the search must drop the folder part to find the file. The
    // viewer is still given the name as it was set.
    Application->setHelpFile(QStringLiteral("docs/vornic.chm"));
    touch(cwd.filePath(QStringLiteral("vornic.chm")));
    pressHelp();
    EXPECT_EQ(viewed(), QStringList{QStringLiteral("docs/vornic.chm")});
}

// The help request's other commands come from no control; the help button
// asks only for the contents.
TEST_F(HelpCommandTest, HHOpensTheContentsOnlyForCommandAndDataZero)
{
    // Only 0 with 0 opens the contents. The other rows change one value or both, up to the largest
    // quint16 and the largest qint32.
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
        // Starts as true, so that false afterwards shows the call has set it.
        bool callHelp = true;
        // The result is false in each row, the one that opens the viewer included, so it does not
        // tell whether anything was opened.
        EXPECT_FALSE(AnswerHelpRequest(program.platform.helpViewer, Application->HelpFile(),
                                       c.command, c.data, callHelp))
            << c.command << "," << c.data;
        EXPECT_FALSE(callHelp) << c.command << "," << c.data;
        EXPECT_EQ(viewed(), c.opens ? QStringList{QStringLiteral("vornic.chm")} : QStringList())
            << c.command << "," << c.data;
    }
    // The test puts no file in the working directory, yet the first row reaches the viewer and no
    // row falls back to the help window.
    EXPECT_FALSE(HelpForm->isVisible());
}

} // namespace
