// SPDX-License-Identifier: MIT
// Drives the minutes field model by random inputs and checks after every
// step that the text read back keeps the field's rules.

#include "timer/MinutesFieldModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Model = MinutesFieldModel;

// Turns fuzzer bytes into a series of edits, moves, focus changes and program writes on one
// minutes field, and aborts at the first broken rule. Input hands out the bytes as operation codes
// and operands. Beside the model runs a small Expected record: whether the field should hold
// unfitting text, and which. Each step updates that record by its own logic, then checkInvariants
// compares it with the model. A second copy, taken when focus arrives or the program writes, says
// what Escape must bring back, so it has to be renewed at those steps and at no edit.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_pos >= m_size; }
    // Past the end this yields 0 instead of failing, so an operation whose operand is cut off
    // still runs, with operand 0.
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // Short strings over the characters that matter: digits, blanks, signs,
    // letters, control characters, other scripts' digits and surrogates.
    QString string()
    {
        static const char16_t alphabet[] = {u'0',     u'1',      u'5',      u'9',     u' ',
                                            u'-',     u'+',      u'a',      u'\t',    u'\n',
                                            u'\x665', u'\xff15', u'\xd83d', u'\xde00'};
        // Gives 0 to 11 characters; the empty string is a wanted case, since pasting it must leave
        // the field as it was.
        const int length = byte() % 12;
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(alphabet[byte() % std::size(alphabet)]);
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Aborting makes the fuzzer count the input as a crash and keep it. Text and shown text are
// printed apart because they differ by the leading blanks.
[[noreturn]] void fail(const char* what, const Model& model)
{
    std::fprintf(stderr, "%s: text \"%s\" shown \"%s\" cursor %d anchor %d\n", what,
                 qPrintable(model.text()), qPrintable(model.displayText()), model.cursorPosition(),
                 model.anchorPosition());
    std::abort();
}

void check(bool condition, const char* what, const Model& model)
{
    if (!condition)
        fail(what, model);
}

// Compares with ASCII bounds because QChar::isDigit would also take U+0665 and U+FF15, which the
// field must refuse.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decides by itself whether program text suits the field, without asking the model. The empty
// string fits, and is then shown as blanks in all positions.
bool fits(const QString& s)
{
    if (s.size() > Model::Positions)
        return false;
    for (QChar c : s) {
        if (!isDigit(c) && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Blanks after the first digit stay: "  1 5" becomes "1 5". All blanks give an empty string.
QString dropLeadingBlanks(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// What the model must look like. Unfitting text stays only while nothing has
// edited it since the program wrote it (or Escape brought it back).
struct Expected
{
    bool unfitting = false;
    // Compared with the model only while unfitting is true; otherwise it may hold an older text.
    QString raw;
};

void checkInvariants(const Model& model, const Expected& expected)
{
    // The upper bound is inclusive, as the cursor may stand behind the last character.
    check(model.cursorPosition() >= 0 && model.cursorPosition() <= model.length(),
          "cursor out of range", model);
    check(model.anchorPosition() >= 0 && model.anchorPosition() <= model.length(),
          "anchor out of range", model);
    check(model.holdsUnfittingText() == expected.unfitting, "unfitting state", model);
    check(model.selectedText() ==
              model.displayText().mid(model.selectionStart(), model.selectionLength()),
          "selected text", model);
    // Unfitting text is kept and shown as written, so the fixed width and the digit-or-blank rule
    // below do not apply to it.
    if (expected.unfitting) {
        check(model.text() == expected.raw, "unfitting text not kept", model);
        check(model.displayText() == expected.raw, "unfitting text not shown", model);
        return;
    }
    const QString shown = model.displayText();
    check(model.length() == Model::Positions, "length", model);
    check(shown.size() == Model::Positions, "shown size", model);
    for (QChar c : shown)
        check(isDigit(c) || c == QLatin1Char(' '), "position holds other than digit or blank",
              model);
    check(model.text() == dropLeadingBlanks(shown), "text is not positions less leading blanks",
          model);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    Model model;
    Expected expected;
    // Edits change expected but not this copy; cancelEdit puts both its flag and its raw text
    // back.
    Expected atFocus; // what Escape must bring back
    QString restoreText;

    auto remember = [&] {
        atFocus = expected;
        restoreText = model.text();
    };
    // Needed before the first step, so that an Escape without any earlier focus or write has the
    // new model's text to compare with.
    remember();

    while (!in.done()) {
        // The low four bits choose the operation and the top bit extends the selection: 0x85 is
        // case 5, moveLeft, with extend true. The three bits between have no effect.
        const uint8_t op = in.byte();
        const bool extend = op & 0x80;
        const QString before = model.text();
        // Steps that leave this false must keep the text unchanged, which is checked after the
        // switch.
        bool mayEdit = false;
        switch (op % 16) {
        case 0:
        case 1: {
            const QChar digit(u'0' + in.byte() % 10);
            if (model.typeCharacter(digit) == Model::KeyResult::Accepted) {
                // An accepted digit counts as an edit, so text that did not fit must be gone; a
                // refused digit leaves the flag as it was.
                expected.unfitting = false;
            } else {
                check(model.text() == before, "refused digit changed the text", model);
            }
            mayEdit = true;
            break;
        }
        case 2: {
            static const char16_t others[] = {u'a',  u'Z',  u' ',     u'-',      u'+',     u'.',
                                              u'\t', u'\0', u'\x665', u'\xff15', u'\xd83d'};
            const QChar c(others[in.byte() % std::size(others)]);
            check(model.typeCharacter(c) == Model::KeyResult::Refused, "non-digit accepted", model);
            check(model.text() == before, "refused character changed the text", model);
            break;
        }
        case 3:
            model.deleteForward();
            expected.unfitting = false;
            mayEdit = true;
            break;
        case 4:
            model.deleteBackward();
            expected.unfitting = false;
            mayEdit = true;
            break;
        case 5:
            model.moveLeft(extend);
            break;
        case 6:
            model.moveRight(extend);
            break;
        case 7:
            model.moveHome(extend);
            break;
        case 8:
            model.moveEnd(extend);
            break;
        case 9:
            // The signed cast gives -128 to 127, so positions before the start and far behind the
            // end are tried; checkInvariants then demands a cursor inside the text.
            model.setCursorPosition(static_cast<int8_t>(in.byte()), extend);
            break;
        case 10:
            model.selectAll();
            break;
        case 11: {
            const QString pasted = in.string();
            model.paste(pasted);
            // Any non-empty paste ends the unfitting state, even one without a digit, while an
            // empty paste must not touch it.
            if (!pasted.isEmpty())
                expected.unfitting = false;
            mayEdit = true;
            break;
        }
        case 12:
            model.focusIn(Model::FocusKind::KeyboardOrProgram);
            check(model.selectionStart() == 0 && model.selectionLength() == model.length(),
                  "keyboard focus did not select all", model);
            remember();
            break;
        case 13:
            model.focusIn(Model::FocusKind::Mouse);
            check(!model.hasSelection(), "mouse focus left a selection", model);
            // Follows the selection check, because this call stands for the click's own placing of
            // the cursor.
            model.setCursorPosition(in.byte() % 12);
            remember();
            break;
        case 14:
            model.cancelEdit();
            expected = atFocus;
            check(model.text() == restoreText, "Escape did not restore the text at focus", model);
            mayEdit = true;
            break;
        case 15: {
            const QString written = in.string();
            model.setText(written);
            expected.unfitting = !fits(written);
            expected.raw = written;
            // With Positions - size blanks in front, "5" must appear in the last position.
            // Unfitting text is left to checkInvariants.
            if (!expected.unfitting)
                check(model.displayText() ==
                          QString(Model::Positions - written.size(), QLatin1Char(' ')) + written,
                      "program text not right-aligned", model);
            // Comes after expected is updated, so that a later Escape returns to the written text
            // and not to the one from before.
            remember();
            mayEdit = true;
            break;
        }
        }
        if (!mayEdit)
            check(model.text() == before, "a move or focus changed the text", model);
        checkInvariants(model, expected);
    }
    return 0;
}
