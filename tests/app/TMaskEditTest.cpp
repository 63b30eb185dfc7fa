// SPDX-License-Identifier: MIT
#include "app/TMaskEdit.h"

#include "tests/fakes/FakeSound.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Drives a numeric field of four positions, in which typing overwrites and blanks hold empty
// places, with key and mouse events sent to a shown window. The fixture puts the focus on a
// neighbouring control, so each test chooses how the field is entered: by Tab, by click or by
// program. Results are read both from text() and from the underlying QLineEdit::text(), which can
// differ in leading blanks. Refused keys travel by signal to a fake sound that logs beeps. The
// subclass opens the protected cursorRect() for the scrolling checks at the end.
class ProbedMaskEdit : public TMaskEdit
{
public:
    using QLineEdit::cursorRect;
    using TMaskEdit::TMaskEdit;
};

// The field as the window lays it out, after another control that has the
// focus, in a window that is active so focus changes really happen.
class TMaskEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Created before the field, so that Tab leads from here to the field.
        before = new QLineEdit(&window);
        before->setGeometry(0, 7, 70, 26);
        edit = new ProbedMaskEdit(&window);
        // The window sounds the beep for a refused key.
        QObject::connect(edit, &TMaskEdit::keyRefused, &window, [this] { sound.MessageBeep(); });
        edit->setGeometry(78, 7, 46, 26);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(16);
        edit->setFont(font);
        edit->setText(QStringLiteral("30"));
        window.resize(140, 40);
        window.show();
        // Without an active window the focus request below would not deliver real focus events.
        QApplication::setActiveWindow(&window);
        before->setFocus(Qt::OtherFocusReason);
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(before->hasFocus());
    }

    // A point inside the field where a click puts the cursor at position.
    QPoint pointAt(int position) const
    {
        // Scans the middle row from the left and returns the first x that maps to the wanted
        // position, so the tests do not depend on glyph widths.
        for (int x = 0; x < edit->width(); ++x) {
            const QPoint p(x, edit->height() / 2);
            if (edit->cursorPositionAt(p) == position)
                return p;
        }
        // ASSERT macros cannot be used in a function that returns a value, so the failure is only
        // recorded and the caller goes on with (0, 0).
        ADD_FAILURE() << "no point for position " << position;
        return {};
    }

    // Declared before the window so that it is destroyed after it: the field's connection refers
    // to this object.
    FakeSound sound;
    QWidget window;
    // Both controls are children of the window, which deletes them.
    QLineEdit* before = nullptr;
    ProbedMaskEdit* edit = nullptr;
};

TEST_F(TMaskEditTest, TabSelectsAllSoTheFirstDigitStartsAfresh)
{
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(edit->hasFocus());
    // "30" sits at the right of the four positions, hence two blanks in front.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("  30"));

    // The digit clears the selected positions and goes into the first one, so the rest are blanks.
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), QStringLiteral("5   "));
    EXPECT_EQ(edit->QLineEdit::text(), QStringLiteral("5   ")); // shown with its blanks
    EXPECT_TRUE(sound.calls.isEmpty());
}

TEST_F(TMaskEditTest, ProgramFocusSelectsAll)
{
    edit->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("  30"));
}

TEST_F(TMaskEditTest, ClickPutsCursorThereWithoutSelection)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, pointAt(0));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->hasSelectedText());

    // The click leaves the cursor on the first blank of "  30", and only that blank is replaced.
    QTest::keyClick(edit, Qt::Key_1);
    EXPECT_EQ(edit->text(), QStringLiteral("1 30"));
}

TEST_F(TMaskEditTest, ClickInsideOverwritesThere)
{
    edit->setText(QStringLiteral("1234"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, pointAt(2));
    QTest::keyClick(edit, Qt::Key_9);
    EXPECT_EQ(edit->text(), QStringLiteral("1294"));
}

TEST_F(TMaskEditTest, RefusedKeysBeepAndLeaveTheText)
{
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Minus);
    QTest::keyClick(edit, Qt::Key_Space);
    // One beep for each of the three keys.
    EXPECT_EQ(sound.calls, QStringList(3, QStringLiteral("beep")));
    // Until an edit is accepted, text() returns what the program wrote, without the blanks that
    // are shown.
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
    EXPECT_EQ(edit->QLineEdit::text(), QStringLiteral("  30"));
}

TEST_F(TMaskEditTest, FifthDigitBeeps)
{
    edit->setFocus(Qt::OtherFocusReason);
    // Four digits fill the positions and leave the cursor behind the last, so the fifth has no
    // place to go.
    QTest::keyClicks(edit, QStringLiteral("12345"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    EXPECT_EQ(sound.calls, QStringList{QStringLiteral("beep")});
}

TEST_F(TMaskEditTest, KeypadDigitsType)
{
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("7   "));
}

TEST_F(TMaskEditTest, DeleteBackspaceAndArrows)
{
    edit->setText(QStringLiteral("1234"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, pointAt(4));
    // Erasing puts a blank in place and does not pull later digits to the left. Backspace turns
    // "1234" into "123 ", then Home, Right and Delete blank the second position, giving "1 3 ".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("1 3 "));

    // Delete left the cursor at position 1, so two steps select positions 1 and 2.
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral(" 3"));
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("1   "));
    EXPECT_TRUE(sound.calls.isEmpty());
}

TEST_F(TMaskEditTest, EscapeRestoresTheTextAtFocus)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, pointAt(0));
    // The digits replace the two leading blanks, giving "1230".
    QTest::keyClicks(edit, QStringLiteral("12"));
    ASSERT_EQ(edit->text(), QStringLiteral("1230"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // The text comes back as the program wrote it, not padded to four characters.
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
}

TEST_F(TMaskEditTest, PasteFillsPositionsFromTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("1a2"));
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keySequence(edit, QKeySequence::Paste);
    // The letter uses up a position and leaves it blank, unlike a typed letter, which is refused
    // with a beep.
    EXPECT_EQ(edit->text(), QStringLiteral("1 2 "));
    EXPECT_TRUE(sound.calls.isEmpty());
}

TEST_F(TMaskEditTest, UnfittingProgramTextShownAndReadAsWritten)
{
    // Text that does not suit the positions is kept without padding until the first accepted key
    // replaces it.
    edit->setText(QStringLiteral("-5"));
    EXPECT_EQ(edit->text(), QStringLiteral("-5"));
    EXPECT_EQ(edit->QLineEdit::text(), QStringLiteral("-5"));

    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_8);
    EXPECT_EQ(edit->text(), QStringLiteral("8   "));
}

// Mouse and menu paths of QLineEdit would edit its text behind the model.
TEST_F(TMaskEditTest, MiddleClickAndDoubleClickDoNotEditBehindTheModel)
{
    // Not every platform has a selection clipboard. Without one the click is still made and must
    // still change nothing.
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(QStringLiteral("77"), QClipboard::Selection);
    QTest::mouseClick(edit, Qt::MiddleButton, {}, pointAt(0));
    EXPECT_EQ(edit->QLineEdit::text(), QStringLiteral("  30"));

    QTest::mouseDClick(edit, Qt::LeftButton, {}, pointAt(3));
    QTest::keyClick(edit, Qt::Key_4);
    // The digit after a double click replaces the whole content, not just the position clicked.
    EXPECT_EQ(edit->text(), QStringLiteral("4   "));
}

struct ReleaseCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Lets the test library print a failing case by name instead of by its bytes.
std::ostream& operator<<(std::ostream& os, const ReleaseCase& c)
{
    return os << c.name;
}

class TMaskEditRelease : public TMaskEditTest, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(TMaskEditRelease, ReportsTheReleasedKey)
{
    const ReleaseCase& c = GetParam();
    edit->setFocus(Qt::OtherFocusReason);
    QSignalSpy spy(edit, &TMaskEdit::keyReleased);
    QTest::keyClick(edit, c.key, c.modifiers);
    // keyClick also presses and releases the modifier keys themselves.
    int reported = 0;
    for (const QList<QVariant>& args : spy) {
        // Skips releases of Shift or Control, which would otherwise be counted with the key under
        // test.
        if (args.at(0).toInt() != int(c.key))
            continue;
        ++reported;
        EXPECT_EQ(args.at(1).value<Qt::KeyboardModifiers>(), c.modifiers);
    }
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("30")); // Enter itself does not edit
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TMaskEditRelease,
    ::testing::Values(ReleaseCase{"Return", Qt::Key_Return, Qt::NoModifier},
                      ReleaseCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier},
                      ReleaseCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier},
                      ReleaseCase{"ControlReturn", Qt::Key_Return, Qt::ControlModifier}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TMaskEditTest, HeldKeyIsReportedOnceAtTheRealRelease)
{
    QSignalSpy spy(edit, &TMaskEdit::keyReleased);
    // The last argument marks the event as auto-repeat, as sent while a key is held down.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(edit, &repeat);
    EXPECT_EQ(spy.count(), 0);
    QTest::keyRelease(edit, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 1);
}

// QLineEdit settles its scrolling when it paints: the cursor moved from the
// end back to the start shows how far the text had to scroll at the end.
int scrollAtEnd(ProbedMaskEdit* edit)
{
    edit->setText(QStringLiteral("8888"));
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_End);
    (void)edit->grab();
    // Taken after grab() has painted, since the scroll offset is settled only then.
    const int atEnd = edit->cursorRect().center().x();
    QTest::keyClick(edit, Qt::Key_Home);
    (void)edit->grab();
    const int atStart = edit->cursorRect().center().x();
    const int textWidth = edit->fontMetrics().horizontalAdvance(QStringLiteral("8888"));
    // Unscrolled, the cursor travels the full text width. With text 36 wide and a travel of 33,
    // the field had scrolled by 3.
    return textWidth - (atEnd - atStart);
}

TEST_F(TMaskEditTest, FourDigitsFitAtTheLaidOutSize)
{
    EXPECT_EQ(scrollAtEnd(edit), 0);
}

// A fallback font wider than Arial, one that only fits without QLineEdit's
// inner margins.
TEST_F(TMaskEditTest, FourDigitsFitWithAWiderFont)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom() does not fill in the frame width, and the style needs it to work out the contents
    // rectangle.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const int room =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width();
    QFont font(QStringLiteral("DejaVu Sans"));
    int size = 10;
    for (; size < 30; ++size) {
        font.setPixelSize(size);
        const int needed = QFontMetrics(font).horizontalAdvance(QStringLiteral("8888")) + 1;
        // Accepts a size whose digits fill the room to within 4 pixels. With a room of 40, a
        // needed width of 37 to 40 is taken and 36 is too easy a fit.
        if (needed > room - 4 && needed <= room)
            break;
    }
    // Reaching 30 means the loop ended without a match; that depends on the installed fonts, so
    // the test is skipped and not failed.
    if (size == 30)
        GTEST_SKIP() << "no font size between the two margins";
    edit->setFont(font);
    EXPECT_EQ(scrollAtEnd(edit), 0);
}

} // namespace
