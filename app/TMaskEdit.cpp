// SPDX-License-Identifier: MIT
#include "app/TMaskEdit.h"

#include "widgets/AccessibleRoles.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>

#include <algorithm>

namespace {

// Holds back what the field tells assistive technology while the focus
// enters or leaves it: the focus event that follows tells a reader the
// field with its text and selection, and the selection's own events would
// be read before it ("30 selected", then the field with "30 selected"), or
// as "text unselected" on the next control.
class QuietForReaders
{
public:
    QuietForReaders() : m_previous(QAccessible::installUpdateHandler(&drop)) {}
    ~QuietForReaders() { QAccessible::installUpdateHandler(m_previous); }
    QuietForReaders(const QuietForReaders&) = delete;
    QuietForReaders& operator=(const QuietForReaders&) = delete;

private:
    static void drop(QAccessibleEvent*) {}
    QAccessible::UpdateHandler m_previous;
};

} // namespace

// The model owns the text, cursor and selection; QLineEdit merely displays them. Handlers change
// the model first and then call showModel() to copy its state over.
TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    InstallAccessibleRoles();
    // Text may only come in through the model.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    showModel();
}

// QLineEdit::setText is not virtual: a call through a QLineEdit pointer would change the display
// alone, and the next showModel() would undo it.
void TMaskEdit::setText(const QString& text)
{
    m_model.setText(text);
    showModel();
}

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (!applyKey(event)) {
        // An ignored key passes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    showModel();
}

bool TMaskEdit::applyKey(QKeyEvent* event)
{
    using M = MinutesFieldModel;
    struct Move
    {
        QKeySequence::StandardKey key;
        void (M::*move)(bool);
        bool extend;
    };
    static const Move moves[] = {
        {QKeySequence::MoveToPreviousChar, &M::moveLeft, false},
        {QKeySequence::SelectPreviousChar, &M::moveLeft, true},
        {QKeySequence::MoveToNextChar, &M::moveRight, false},
        {QKeySequence::SelectNextChar, &M::moveRight, true},
        {QKeySequence::MoveToStartOfLine, &M::moveHome, false},
        {QKeySequence::MoveToStartOfBlock, &M::moveHome, false},
        {QKeySequence::SelectStartOfLine, &M::moveHome, true},
        {QKeySequence::SelectStartOfBlock, &M::moveHome, true},
        {QKeySequence::MoveToEndOfLine, &M::moveEnd, false},
        {QKeySequence::MoveToEndOfBlock, &M::moveEnd, false},
        {QKeySequence::SelectEndOfLine, &M::moveEnd, true},
        {QKeySequence::SelectEndOfBlock, &M::moveEnd, true},
    };
    for (const Move& m : moves) {
        if (event->matches(m.key)) {
            (m_model.*m.move)(m.extend);
            return true;
        }
    }

    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return false; // the release is what the window acts on
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->matches(QKeySequence::SelectAll)) {
        m_model.selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        if (m_model.hasSelection())
            clipboard->setText(m_model.selectedText());
    } else if (event->matches(QKeySequence::Cut)) {
        if (m_model.hasSelection()) {
            clipboard->setText(m_model.selectedText());
            m_model.deleteForward();
        }
    } else if (event->matches(QKeySequence::Paste)) {
        m_model.paste(clipboard->text());
    } else if (event->matches(QKeySequence::Delete)) {
        m_model.deleteForward();
    } else if (event->key() == Qt::Key_Backspace &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_model.deleteBackward();
    } else if (event->key() == Qt::Key_Escape) {
        m_model.cancelEdit();
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        typeText(event->text());
    } else {
        return false;
    }
    return true;
}

void TMaskEdit::typeText(const QString& text)
{
    // One key event can carry several characters. A refused one does not stop those after it, and
    // each refusal emits its own signal.
    for (const QChar c : text) {
        if (m_model.typeCharacter(c) == MinutesFieldModel::KeyResult::Refused)
            Q_EMIT keyRefused();
    }
}

void TMaskEdit::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can produce a release for every repeat; dropping those makes a held Enter act
    // once, when it is really let go.
    if (!event->isAutoRepeat())
        Q_EMIT keyReleased(event->key(), event->modifiers());
    QLineEdit::keyReleaseEvent(event);
}

void TMaskEdit::focusInEvent(QFocusEvent* event)
{
    const QuietForReaders quiet;
    QLineEdit::focusInEvent(event); // starts the cursor blinking
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        m_model.focusIn(MinutesFieldModel::FocusKind::Mouse);
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        // Coming back to the window is no new entry into the field.
        break;
    default:
        m_model.focusIn(MinutesFieldModel::FocusKind::KeyboardOrProgram);
        break;
    }
    showModel();
}

void TMaskEdit::focusOutEvent(QFocusEvent* event)
{
    const QuietForReaders quiet;
    QLineEdit::focusOutEvent(event);
    showModel();
}

void TMaskEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        // The displayed text mirrors the model's, so a position found by QLineEdit is valid for
        // the model as well. Shift keeps the anchor and stretches the selection to the click.
        m_model.setCursorPosition(cursorPositionAt(event->position().toPoint()), extend);
        showModel();
    }
    event->accept();
}

void TMaskEdit::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no button of its own, so the set of held buttons is tested. Dragging
    // extends from the anchor that the press left.
    if (event->buttons() & Qt::LeftButton) {
        m_model.setCursorPosition(cursorPositionAt(event->position().toPoint()), true);
        showModel();
    }
    event->accept();
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Not QLineEdit's: it would paste the X11 selection on a middle click.
    event->accept();
}

void TMaskEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_model.selectAll();
        showModel();
    }
    event->accept();
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // QLineEdit's menu edits its own text behind the model's back.
    event->accept();
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->ignore();
}

void TMaskEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // Digit widths depend on the font, the frame and cursor width on the style, so either change
    // calls for new margins.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitDigits();
}

void TMaskEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitDigits();
}

void TMaskEdit::showModel()
{
    const QString shown = m_model.displayText();
    // Setting equal text again would still reset QLineEdit's cursor and selection, so it is
    // skipped.
    if (QLineEdit::text() != shown)
        QLineEdit::setText(shown);
    if (!hasFocus()) {
        // No selection painted and the text's start in view; the next focus
        // sets the model's cursor anyway.
        deselect();
        setCursorPosition(0);
    } else if (m_model.hasSelection()) {
        // The length is negative when the cursor stands before the anchor: anchor 3 and cursor 1
        // give setSelection(3, -2), which leaves the cursor at 1, where the model has it.
        setSelection(m_model.anchorPosition(), m_model.cursorPosition() - m_model.anchorPosition());
    } else {
        deselect();
        setCursorPosition(m_model.cursorPosition());
    }
}

void TMaskEdit::fitDigits()
{
    // QLineEdit keeps a fixed margin free on either side of its text. At the
    // laid-out width a font wider than Arial can need that room for the
    // fourth digit and the cursor; giving it up beats scrolling a digit away.
    constexpr int innerMargin = 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The style's contents width still includes QLineEdit's inner margin on both sides, so 4
    // pixels come off to get what the text can really use.
    const int room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
                     2 * innerMargin;
    const QFontMetricsF metrics(font());
    // Digits may differ in width in a proportional font; measuring the widest makes the result
    // hold for any number typed.
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    const int needed = qCeil(MinutesFieldModel::Positions * widest) +
                       style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
    // The gain is limited to the 4 pixels of inner margin, and a field with enough room gets 0.
    // Needed 33 against room 30 gives an excess of 3.
    const int excess = std::clamp(needed - room, 0, 2 * innerMargin);
    // Negative margins widen the text area, and an odd pixel goes to the left: an excess of 3
    // becomes -2 and -1, so the two add up to the whole excess.
    setTextMargins(-(excess + 1) / 2, 0, -(excess / 2), 0);
}
