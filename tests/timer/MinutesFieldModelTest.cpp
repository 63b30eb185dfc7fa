// SPDX-License-Identifier: MIT
#include "timer/MinutesFieldModel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using KeyResult = MinutesFieldModel::KeyResult;
using FocusKind = MinutesFieldModel::FocusKind;

// Drives the model by a short key script: plain characters are typed, and
// <del> <bs> <left> <right> <home> <end> <sleft> <sright> <shome> <send>
// <all> <esc> <paste:TEXT> <click:N> <tab> stand for the other inputs.
// Returns how many keys the model refused.
int run(MinutesFieldModel& model, const QString& script)
{
    int refused = 0;
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script.at(i) != QLatin1Char('<')) {
            if (model.typeCharacter(script.at(i)) == KeyResult::Refused)
                ++refused;
            continue;
        }
        const qsizetype close = script.indexOf(QLatin1Char('>'), i);
        const QString token = script.mid(i + 1, close - i - 1);
        i = close;
        if (token == u"del")
            model.deleteForward();
        else if (token == u"bs")
            model.deleteBackward();
        else if (token == u"left" || token == u"sleft")
            model.moveLeft(token.startsWith(QLatin1Char('s')));
        else if (token == u"right" || token == u"sright")
            model.moveRight(token.startsWith(QLatin1Char('s')));
        else if (token == u"home" || token == u"shome")
            model.moveHome(token.startsWith(QLatin1Char('s')));
        else if (token == u"end" || token == u"send")
            model.moveEnd(token.startsWith(QLatin1Char('s')));
        else if (token == u"all")
            model.selectAll();
        else if (token == u"esc")
            model.cancelEdit();
        else if (token == u"tab")
            model.focusIn(FocusKind::KeyboardOrProgram);
        else if (token.startsWith(u"paste:"))
            model.paste(token.mid(6));
        else if (token.startsWith(u"click:")) {
            model.focusIn(FocusKind::Mouse);
            model.setCursorPosition(token.mid(6).toInt());
        } else
            ADD_FAILURE() << "unknown token " << token.toStdString();
    }
    return refused;
}

struct EditCase
{
    const char* name;
    const char* programText; // written by the program first
    const char* script;      // then these inputs
    const char* text;        // what text() reads
    const char* display;     // what the field shows
    int refused = 0;
};

std::ostream& operator<<(std::ostream& os, const EditCase& c)
{
    return os << c.name;
}

class MinutesFieldEditing : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(MinutesFieldEditing, ReadsAndShows)
{
    const EditCase& c = GetParam();
    MinutesFieldModel model;
    model.setText(QString::fromUtf8(c.programText));
    const int refused = run(model, QString::fromUtf8(c.script));
    EXPECT_EQ(model.text(), QString::fromUtf8(c.text));
    EXPECT_EQ(model.displayText(), QString::fromUtf8(c.display));
    EXPECT_EQ(refused, c.refused);
}

const EditCase editCases[] = {
    // Program text is right-aligned; reading drops leading blanks only.
    {"ProgramTextRightAligned", "30", "", "30", "  30"},
    {"ProgramEmpty", "", "", "", "    "},
    {"ProgramFourDigits", "9999", "", "9999", "9999"},
    {"ProgramLeadingZeros", "0045", "", "0045", "0045"},
    {"ProgramInnerBlankKept", "1 30", "", "1 30", "1 30"},
    {"ProgramTrailingBlanksKept", "7   ", "", "7   ", "7   "},
    {"ProgramLeadingBlankDropped", " 7", "", "7", "   7"},
    {"ProgramAllBlank", "    ", "", "", "    "},

    // Focus from the keyboard selects all: the first digit lands in front.
    {"TabThenDigit", "30", "<tab>5", "5   ", "5   "},
    {"TabThenFourDigits", "30", "<tab>1234", "1234", "1234"},
    {"FifthDigitRefused", "30", "<tab>12345", "1234", "1234", 1},
    {"TabThenDigitsWithGap", "", "<tab>4<right>5", "4 5 ", "4 5 "},
    // A click only places the cursor; digits overwrite without shifting.
    {"ClickLeftOfThirty", "30", "<click:0>1", "1 30", "1 30"},
    {"ClickOverwrites", "1234", "<click:1>9", "1934", "1934"},
    {"DigitAtEndRefused", "1234", "<click:4>9", "1234", "1234", 1},
    {"ClickPastEndClamped", "30", "<click:9>1", "30", "  30", 1},

    // Anything but a digit is refused and changes nothing.
    {"LetterRefused", "30", "<tab>a", "30", "  30", 1},
    {"SignRefused", "30", "<tab>-+", "30", "  30", 2},
    {"BlankRefused", "30", "<click:0> ", "30", "  30", 1},
    {"NonAsciiDigitRefused", "30", "<tab>\xd9\xa5\xef\xbc\x95", "30", "  30", 2},
    {"LetterBetweenDigits", "", "<tab>1x2", "12  ", "12  ", 1},

    // Delete blanks at the cursor, Backspace before it; neither shifts.
    {"DeleteAtCursor", "1234", "<click:1><del>", "1 34", "1 34"},
    {"DeleteKeepsCursor", "1234", "<click:1><del>9", "1934", "1934"},
    {"DeleteAtEndDoesNothing", "1234", "<click:4><del>", "1234", "1234"},
    {"DeleteFirstLeavesLeadingBlank", "1234", "<click:0><del>", "234", " 234"},
    {"BackspaceBeforeCursor", "1234", "<click:2><bs>", "1 34", "1 34"},
    {"BackspaceMovesBack", "1234", "<click:2><bs>9", "1934", "1934"},
    {"BackspaceAtStartDoesNothing", "1234", "<click:0><bs>", "1234", "1234"},
    {"DeleteSelection", "1234", "<click:1><sright><sright><del>7", "17 4", "17 4"},
    {"BackspaceBackwardSelection", "1234", "<click:3><sleft><sleft><bs>7", "17 4", "17 4"},
    {"DeleteWholeSelection", "30", "<tab><del>", "", "    "},
    {"BackspaceWholeSelection", "30", "<tab><bs>", "", "    "},

    // Paste fills from the cursor, a non-digit leaving a blank.
    {"PasteMixedOverSelection", "30", "<tab><paste:1a2>", "1 2 ", "1 2 "},
    {"PasteFromCursor", "30", "<click:2><paste:1a2>", "1 ", "  1 "},
    {"PasteStopsAtEnd", "", "<tab><paste:987654>", "9876", "9876"},
    {"PasteThenTypeContinues", "", "<tab><paste:12>3", "123 ", "123 "},
    {"PasteAtEndDoesNothing", "1234", "<click:4><paste:5>", "1234", "1234"},
    {"PasteEmptyKeepsSelection", "30", "<tab><paste:>5", "5   ", "5   "},
    {"PasteOutsideBasicPlaneOneBlank", "",
     "<tab><paste:1\xf0\x9f\x98\x80"
     "2>",
     "1 2 ", "1 2 "},

    // Cursor keys as in a line edit.
    {"LeftFromEnd", "1234", "<click:4><left><left>9", "1294", "1294"},
    {"HomeThenDigit", "1234", "<end><home>9", "9234", "9234"},
    {"EndThenDigitRefused", "1234", "<click:0><end>9", "1234", "1234", 1},
    {"LeftEndsSelectionAtStart", "1234", "<tab><left>9", "9234", "9234"},
    {"RightEndsSelectionAtEnd", "1234", "<tab><right>9", "1234", "1234", 1},
    {"ShiftHomeSelectsToStart", "1234", "<click:3><shome>5", "5  4", "5  4"},
    {"ShiftEndSelectsToEnd", "1234", "<click:1><send>5", "15  ", "15  "},
    {"LeftStopsAtStart", "1234", "<click:0><left><sleft>9", "9234", "9234"},
    {"SelectAllThenDigit", "1234", "<click:2><all>5", "5   ", "5   "},

    // Escape brings back the text of the moment the field got the focus.
    {"EscapeAfterTyping", "30", "<tab>5<esc>", "30", "  30"},
    {"EscapeAfterClickEdits", "30", "<click:0>1<del><esc>", "30", "  30"},
    {"EscapeThenDigitStartsAfresh", "30", "<click:0>1<esc>7", "7   ", "7   "},
    {"EscapeUsesLatestFocus", "30", "<tab>5<tab>6<esc>", "5   ", "5   "},

    // Text the program writes that does not fit is kept as written ...
    {"UnfittingMinus", "-5", "", "-5", "-5"},
    {"UnfittingLong", "35791394", "", "35791394", "35791394"},
    {"UnfittingFiveDigits", "12345", "", "12345", "12345"},
    {"UnfittingOtherCharacter", "3\t", "", "3\t", "3\t"},
    {"UnfittingSurvivesMovesAndRefusals", "-5", "<tab><left><end>a", "-5", "-5", 1},
    // ... until an edit replaces all of it.
    {"UnfittingThenDigit", "-5", "<tab>7", "7   ", "7   "},
    {"UnfittingClickThenDigit", "35791394", "<click:6>7", "7   ", "7   "},
    {"UnfittingDelete", "-5", "<click:2><del>", "", "    "},
    {"UnfittingBackspace", "-5", "<click:0><bs>", "", "    "},
    {"UnfittingPaste", "-5", "<click:1><paste:42>", "42  ", "42  "},
    {"UnfittingEscapeRestores", "-5", "<tab>7<esc>", "-5", "-5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MinutesFieldEditing, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MinutesFieldModel, FocusKindDecidesSelection)
{
    MinutesFieldModel model;
    model.setText(QStringLiteral("30"));
    model.setCursorPosition(2);

    model.focusIn(FocusKind::KeyboardOrProgram);
    EXPECT_EQ(model.selectionStart(), 0);
    EXPECT_EQ(model.selectionLength(), 4);

    model.focusIn(FocusKind::Mouse);
    EXPECT_FALSE(model.hasSelection());
}

TEST(MinutesFieldModel, UnfittingTextSelectsOverItsOwnLength)
{
    MinutesFieldModel model;
    model.setText(QStringLiteral("35791394"));
    model.focusIn(FocusKind::KeyboardOrProgram);
    EXPECT_EQ(model.selectionLength(), 8);
    EXPECT_EQ(model.selectedText(), QStringLiteral("35791394"));

    model.typeCharacter(QLatin1Char('1'));
    EXPECT_FALSE(model.holdsUnfittingText());
    EXPECT_EQ(model.length(), 4);
    EXPECT_EQ(model.cursorPosition(), 1);
}

TEST(MinutesFieldModel, SelectedTextKeepsBlanks)
{
    MinutesFieldModel model;
    model.setText(QStringLiteral("1 3"));
    model.focusIn(FocusKind::KeyboardOrProgram);
    EXPECT_EQ(model.selectedText(), QStringLiteral(" 1 3"));
}

// The program may rewrite the field while it has the focus (a failed start
// puts the minutes of the count back); Escape must not bring back the
// rejected text then.
TEST(MinutesFieldModel, ProgramTextWhileFocusedIsWhatEscapeRestores)
{
    MinutesFieldModel model;
    model.setText(QStringLiteral("30"));
    model.focusIn(FocusKind::Mouse);
    model.setCursorPosition(0);
    model.typeCharacter(QLatin1Char('1'));
    ASSERT_EQ(model.text(), QStringLiteral("1 30"));

    model.setText(QStringLiteral("12"));
    model.deleteForward();
    model.cancelEdit();
    EXPECT_EQ(model.text(), QStringLiteral("12"));
}

} // namespace
