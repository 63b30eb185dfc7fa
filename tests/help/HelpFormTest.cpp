// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/WorkingDirectory.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "tests/help/NoLinks.h"
#include "widgets/TPageControl.h"
#include "widgets/TSpeedButton.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

// No help file anywhere, so Help shows the help window.
class HelpFormTest : public ::testing::Test
{
protected:
    // Form1 need not be shown, since pressHelp calls the handler directly instead of clicking.
    void SetUp() override { Controls().PageControl1->setActivePage(Controls().TabSheet3); }
    // Runs before the members are destroyed, so HelpForm still exists and is hidden while the
    // program is alive.
    void TearDown() override { HelpForm->hide(); }

    static void pressHelp() { Controls().HelpBut->click(); }

    FakeProgram program;
    WorkingDirectory cwd;
};

// Nothing has asked for help yet, so these are the values the window has from the program's start.
TEST_F(HelpFormTest, CreatedHiddenAtItsSizeWithWrapSwitchedOn)
{
    EXPECT_FALSE(HelpForm->isVisible());
    EXPECT_EQ(HelpForm->windowTitle(), QStringLiteral("Vornic Help"));
    EXPECT_EQ(HelpForm->size(), QSize(600, 440));
    EXPECT_EQ(HelpForm->minimumSize(), QSize(250, 200));
    EXPECT_FALSE(HelpForm->windowIcon().isNull());
    EXPECT_TRUE(HelpForm->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(HelpForm->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(HelpFormTest, WrapIsTheCreationHandlersWork)
{
    NoLinks links;
    THelpForm bare(program.platform.windowEvents, links);
    EXPECT_EQ(bare.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    bare.DoCreate();
    EXPECT_EQ(bare.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Qt raises each side to the minimum by itself: 100 by 50 becomes 250 by 200.
TEST_F(HelpFormTest, CannotBeShrunkBelowItsMinimum)
{
    HelpForm->resize(100, 50);
    EXPECT_EQ(HelpForm->size(), QSize(250, 200));
}

// The offscreen platform draws no frame but counts one of 2 pixels each side;
// the window manager tells the same border.
const QMargins OffscreenBorder(2, 2, 2, 2);

QRect centredOnTheWorkArea(const QSize& size)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return frame;
}

TEST_F(HelpFormTest, TheFrameIsItsSizeAndCentredOnTheFirstShowingOnly)
{
    program.platform.windowEvents.extents = OffscreenBorder;
    pressHelp();
    ASSERT_TRUE(HelpForm->isVisible());
    EXPECT_EQ(HelpForm->frameGeometry(), centredOnTheWorkArea(QSize(600, 440)));
    EXPECT_EQ(HelpForm->size(), QSize(596, 436));
    // The least size is the frame's too.
    EXPECT_EQ(HelpForm->minimumSize(), QSize(246, 196));

    HelpForm->setGeometry(40, 50, 420, 300);
    HelpForm->Close1->trigger();
    ASSERT_FALSE(HelpForm->isVisible());
    pressHelp();
    EXPECT_EQ(HelpForm->geometry(), QRect(40, 50, 420, 300));
    // Help while it is open only brings it to the front.
    pressHelp();
    EXPECT_EQ(HelpForm->geometry(), QRect(40, 50, 420, 300));
}

// Some window managers tell the border only once they have framed the
// window: until then the client area takes the whole size, then what the
// border leaves, the frame staying where it was put.
TEST_F(HelpFormTest, ABorderToldOnlyOnceFramedStillGivesTheFrameItsSize)
{
    pressHelp();
    ASSERT_TRUE(HelpForm->isVisible());
    EXPECT_EQ(HelpForm->size(), QSize(600, 440));
    const QPoint frameAt = HelpForm->frameGeometry().topLeft() + QPoint(10, 10);

    program.platform.windowEvents.extents = OffscreenBorder;
    // The window manager's next word on the window, after framing it.
    HelpForm->windowHandle()->setFramePosition(frameAt);
    QApplication::processEvents();
    EXPECT_EQ(HelpForm->frameGeometry(), QRect(frameAt, QSize(600, 440)));
    EXPECT_EQ(HelpForm->minimumSize(), QSize(246, 196));

    // Fitted once: the user's own size stays.
    HelpForm->resize(420, 300);
    HelpForm->windowHandle()->setFramePosition(frameAt + QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(HelpForm->size(), QSize(420, 300));
}

TEST_F(HelpFormTest, ClosingOnlyHidesIt)
{
    const struct
    {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"Close item", [] { HelpForm->Close1->trigger(); }},
        {"close box", [] { HelpForm->close(); }},
    };
    for (const auto& way : ways) {
        pressHelp();
        ASSERT_TRUE(HelpForm->isVisible()) << way.how;
        // Becomes null when the form is deleted, so a deletion can be noticed without touching a
        // dangling pointer.
        QPointer<THelpForm> alive(HelpForm);
        way.close();
        // A form that deletes itself on closing would do so through a posted event. Delivering
        // such events here brings that deletion forward, before the pointer is looked at.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(alive.isNull()) << way.how;
        EXPECT_FALSE(HelpForm->isVisible()) << way.how;
    }
    // The text has outlived both closings and was not added a second time by the repeated showing.
    EXPECT_EQ(HelpForm->Memo1->document()->blockCount(), 76);
}

TEST_F(HelpFormTest, MenuItemsStandOnTheBarInOrder)
{
    pressHelp();
    const QList<QAction*> items = HelpForm->MainMenu1->actions();
    ASSERT_EQ(items.size(), 4);
    const char* names[] = {"Close1", "Register1", "SendEmail1", "HomePage1"};
    const char* captions[] = {"Close", "Register", "Send Email", "Home Page"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(captions[i]));
        // Without a submenu each entry acts at once when it is chosen from the bar.
        EXPECT_EQ(items[i]->menu(), nullptr) << names[i];
    }
    EXPECT_EQ(items[0], HelpForm->Close1);
    EXPECT_EQ(items[3], HelpForm->HomePage1);
}

TEST_F(HelpFormTest, TextFillsTheAreaBelowTheMenuAndFollowsTheSize)
{
    pressHelp();
    HelpForm->resize(500, 300);
    // Delivers pending layout events, so that the memo's geometry belongs to the new size.
    QApplication::sendPostedEvents();
    const QRect memo = HelpForm->Memo1->geometry();
    // QRect::bottom() is the last row inside the rectangle, so the next one is bottom + 1. For the
    // same reason a window 300 high ends at row 299 below.
    EXPECT_EQ(memo.top(), HelpForm->MainMenu1->geometry().bottom() + 1);
    EXPECT_EQ(memo.left(), 0);
    EXPECT_EQ(memo.width(), 500);
    EXPECT_EQ(memo.bottom(), 299);
    EXPECT_EQ(HelpForm->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(HelpForm->Memo1->font().pixelSize(), 13);
    // Arial, or the installed face that stands in for it.
    EXPECT_EQ(HelpForm->Memo1->font().family(),
              TApplication::InstalledFamily(QStringLiteral("Arial")));
}

TEST_F(HelpFormTest, ParagraphsReflowWithTheWidth)
{
    pressHelp();
    // Counts the visual lines of one block. The number of blocks stays the same whatever the
    // width, so it could not show a reflow.
    auto linesOfFirstParagraph = [] {
        // Line 10 is the first paragraph of the first section; asking for its
        // extent lays it out at the current width.
        QTextDocument* document = HelpForm->Memo1->document();
        const QTextBlock block = document->findBlockByNumber(9);
        document->documentLayout()->blockBoundingRect(block);
        return block.layout()->lineCount();
    };
    // Both widths lie above the minimum of 250, so neither is changed by the window's limits.
    HelpForm->resize(300, 400);
    const int narrow = linesOfFirstParagraph();
    HelpForm->resize(900, 400);
    const int wide = linesOfFirstParagraph();
    EXPECT_GT(narrow, wide);
    // A block that was never laid out has no lines; this keeps such a result from passing as the
    // wide one.
    EXPECT_GT(wide, 0);
}

TEST_F(HelpFormTest, TextCannotBeEdited)
{
    pressHelp();
    const QString before = HelpForm->Memo1->toPlainText();
    EXPECT_TRUE(HelpForm->Memo1->isReadOnly());
    // Typing, Return and both deleting keys go straight to the memo, so the test does not depend
    // on the focus.
    QTest::keyClicks(HelpForm->Memo1, QStringLiteral("abc"));
    QTest::keyClick(HelpForm->Memo1, Qt::Key_Return);
    QTest::keyClick(HelpForm->Memo1, Qt::Key_Delete);
    QTest::keyClick(HelpForm->Memo1, Qt::Key_Backspace);
    EXPECT_EQ(HelpForm->Memo1->toPlainText(), before);
}

// A keyboard caret in the read-only text: the arrow keys move it line by
// line, which is what a screen reader reads out.
TEST_F(HelpFormTest, ArrowKeysMoveACaretThroughTheText)
{
    pressHelp();
    HelpForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(HelpForm));
    QPlainTextEdit* memo = HelpForm->Memo1;
    ASSERT_TRUE(memo->hasFocus());
    // A fixed starting point, block 0, for the block numbers expected below.
    memo->moveCursor(QTextCursor::Start);
    const QTextDocument* text = memo->document();
    // The first lines are short enough not to wrap, so one press of Down moves one whole block: 1,
    // 2, 3.
    for (int line = 1; line <= 3; ++line) {
        QTest::keyClick(memo, Qt::Key_Down);
        EXPECT_EQ(memo->textCursor().blockNumber(), line);
    }
    QTest::keyClick(memo, Qt::Key_Right);
    // Block 3 has text, so Right stays inside it, at position 1. From an empty block it would go
    // on to the next one.
    EXPECT_EQ(memo->textCursor().positionInBlock(), 1);
    EXPECT_EQ(memo->textCursor().block().text(), text->findBlockByNumber(3).text());
    QTest::keyClick(memo, Qt::Key_Up);
    EXPECT_EQ(memo->textCursor().blockNumber(), 2);
    EXPECT_TRUE(memo->isReadOnly());
}

TEST_F(HelpFormTest, CtrlHomeAndCtrlEndGoToTheStartAndTheEndOfTheText)
{
    pressHelp();
    // Made small so that the text overflows; without a scroll range the bar checks below would
    // prove nothing.
    HelpForm->resize(400, 300);
    HelpForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(HelpForm));
    QPlainTextEdit* memo = HelpForm->Memo1;
    memo->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(memo->hasFocus());
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the text must be longer than the box";
    const QString text = memo->toPlainText();

    const struct
    {
        double from; // where the view stands before the key, 0 top to 1 bottom
        Qt::Key key;
        bool toEnd;
    } rows[] = {
        {0.0, Qt::Key_End, true},
        {0.5, Qt::Key_End, true},
        {1.0, Qt::Key_Home, false},
        {0.5, Qt::Key_Home, false},
    };
    for (const auto& row : rows) {
        // The caret starts at the end opposite to the key's target, so the key has to move it.
        memo->moveCursor(row.toEnd ? QTextCursor::Start : QTextCursor::End);
        // Done after the caret is placed, because moving the caret scrolls the view. Caret and
        // view may now stand apart, for example the caret at the start and the view half way down,
        // and the key must bring both to the target.
        bar->setValue(qRound(bar->maximum() * row.from));
        QTest::keyClick(memo, row.key, Qt::ControlModifier);
        const std::string what =
            std::string(row.toEnd ? "Ctrl+End" : "Ctrl+Home") + " from " + std::to_string(row.from);
        EXPECT_EQ(bar->value(), row.toEnd ? bar->maximum() : bar->minimum()) << what;
        // characterCount() includes the closing paragraph mark, so the last place for the caret is
        // one less.
        EXPECT_EQ(memo->textCursor().position(),
                  row.toEnd ? memo->document()->characterCount() - 1 : 0)
            << what;
    }
    EXPECT_EQ(memo->toPlainText(), text);
}

// A keyboard user's round: F1 from a control of the main window, the caret
// on the first words (not on the blank that opens the text), F10 into the
// menu bar and Escape out of it, Escape to close, and the focus back on the
// control it left.
TEST_F(HelpFormTest, KeyboardRoundFromTheMainWindowAndBack)
{
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Controls().HomePage->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Controls().HomePage->hasFocus());

    QTest::keyClick(Controls().HomePage, Qt::Key_F1);
    ASSERT_TRUE(HelpForm->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(HelpForm));
    QPlainTextEdit* memo = HelpForm->Memo1;
    EXPECT_TRUE(memo->hasFocus());
    const QTextCursor caret = memo->textCursor();
    EXPECT_EQ(caret.block().text().trimmed(), QStringLiteral("Vornic"));
    EXPECT_EQ(caret.positionInBlock(), 0);

    QTest::keyClick(memo, Qt::Key_F10);
    EXPECT_TRUE(HelpForm->MainMenu1->hasFocus());
    EXPECT_EQ(HelpForm->MainMenu1->activeAction(), HelpForm->Close1);
    // The first Escape leaves the menu, the second closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(HelpForm->isVisible());
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->textCursor().position(), caret.position());
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(HelpForm->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_TRUE(Controls().HomePage->hasFocus());
}

// Minimised by the window manager while the help window was open (Qt hears
// nothing of it): closing the help window must not bring the main one back.
TEST_F(HelpFormTest, ClosingLeavesAMainWindowTheWindowManagerMinimised)
{
    // The loop's first turn binds the window manager's reports.
    QTimer::singleShot(0, Application, [] { Application->Terminate(); });
    Application->Run();
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Controls().HomePage, Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(HelpForm));
    ASSERT_TRUE(program.platform.windowEvents.minimisedChanged);
    program.platform.windowEvents.minimisedChanged(true);
    ASSERT_TRUE(Form1->Minimized());

    QTest::keyClick(HelpForm->Memo1, Qt::Key_Escape);
    ASSERT_FALSE(HelpForm->isVisible());
    QTest::qWait(50);
    EXPECT_NE(QApplication::activeWindow(), Form1);
}

// A reader told of a Ctrl+Right says the word from the old caret to the new
// one, taking the word at the old caret as its guide: that word must end
// where the caret lands, the first of a line included.
TEST_F(HelpFormTest, AReadersWordsEndWhereCtrlRightLands)
{
    pressHelp();
    QPlainTextEdit* memo = HelpForm->Memo1;
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo)->textInterface();
    ASSERT_NE(text, nullptr);
    // From the start of the copyright line, over its words and on to the
    // next lines.
    const QTextBlock line = memo->document()->findBlockByNumber(5);
    ASSERT_TRUE(line.text().startsWith(QStringLiteral("Copyright"))) << line.text().toStdString();
    QTextCursor caret = memo->textCursor();
    caret.setPosition(line.position());
    memo->setTextCursor(caret);
    for (int step = 0; step < 16; ++step) {
        const int before = memo->textCursor().position();
        int start = -1, end = -1;
        const QString word = text->textAtOffset(before, QAccessible::WordBoundary, &start, &end);
        QTest::keyClick(memo, Qt::Key_Right, Qt::ControlModifier);
        const int after = memo->textCursor().position();
        EXPECT_LE(start, before) << "step " << step << " word '" << word.toStdString() << "'";
        EXPECT_EQ(end, after) << "step " << step << " word '" << word.toStdString() << "'";
    }
    // The first word of the line as a reader hears it.
    int start = -1, end = -1;
    EXPECT_EQ(text->textAtOffset(line.position(), QAccessible::WordBoundary, &start, &end),
              QStringLiteral("Copyright "));
}

} // namespace
