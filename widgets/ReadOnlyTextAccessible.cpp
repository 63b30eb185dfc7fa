// SPDX-License-Identifier: MIT
#include "widgets/ReadOnlyTextAccessible.h"

#include "widgets/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

using Span = std::pair<int, int>;

// Answers a screen reader's questions about a QPlainTextEdit by reading the live widget and its
// document at each call; it caches no text or offsets. The three textXOffset calls share one path:
// resolve() checks the offset, spanAt() turns it into a half-open span for the boundary type, and
// spanText() reports that span and fetches its text. The neighbouring units are found by running
// spanAt() again just before or after the current span. Queries move temporary cursors on the
// document, so the user's caret and selection change only through the setters.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ReadOnlyTextAccessible(QPlainTextEdit* memo)
        : QAccessibleWidget(memo, QAccessible::EditableText)
    {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: with two base classes the text interface sits at its own address
        // inside the object, and a void pointer cannot be adjusted later by the caller.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? memo()->toPlainText() : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Read at each call, so a later setReadOnly() shows in the state although the role stays
        // EditableText.
        s.readOnly = memo()->isReadOnly();
        s.editable = !memo()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor c = memo()->textCursor();
        if (selectionIndex != 0 || !c.hasSelection())
            return;
        *startOffset = c.selectionStart();
        *endOffset = c.selectionEnd();
    }
    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // The widget holds one selection, so adding one replaces whatever was selected.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor c = memo()->textCursor();
        c.clearSelection();
        // textCursor() gives a copy; without setting it back the widget would keep its selection.
        memo()->setTextCursor(c);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor c = memo()->textCursor();
        c.setPosition(clamped(startOffset));
        // The anchor goes to the start and the caret to the end, so the caret finishes at
        // endOffset. Both are clamped first, since a cursor refuses a position outside the
        // document.
        c.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        memo()->setTextCursor(c);
    }
    int cursorPosition() const override { return memo()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = memo()->textCursor();
        c.setPosition(clamped(position));
        memo()->setTextCursor(c);
    }

    QString text(int startOffset, int endOffset) const override
    {
        // A negative or too large end means the end of the text: in "abc", (1, -1) gives "bc". A
        // start that is negative or not before the end gives an empty string.
        if (endOffset < 0 || endOffset > characterCount())
            endOffset = characterCount();
        if (startOffset < 0 || startOffset >= endOffset)
            return QString();
        QTextCursor c(memo()->document());
        c.setPosition(startOffset);
        c.setPosition(endOffset, QTextCursor::KeepAnchor);
        // Paragraphs end in U+2029 in a selection; a reader wants a newline.
        return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    int characterCount() const override
    {
        QTextCursor c(memo()->document());
        // The last cursor position is the count. QTextDocument::characterCount() would be one
        // higher, as it includes the final paragraph separator.
        c.movePosition(QTextCursor::End);
        return c.position();
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        if (!resolve(offset, startOffset, endOffset))
            return QString();
        return spanText(spanAt(offset, type), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        if (!resolve(offset, startOffset, endOffset))
            return QString();
        const Span at = spanAt(offset, type);
        if (at.first <= 0)
            return QString();
        return spanText(spanAt(at.first - 1, type), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        if (!resolve(offset, startOffset, endOffset))
            return QString();
        const Span at = spanAt(offset, type);
        // A line, a paragraph or an empty span ends on the newline that
        // parts it from the next, which begins after it.
        int next = at.second;
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
            at.first == at.second) {
            // Only a paragraph's end has a newline to step over; a line that ends by wrapping does
            // not. In "ab\ncd" the line at 0 ends at 2, so the next is looked up at 3.
            QTextCursor c(memo()->document());
            c.setPosition(next);
            if (c.atBlockEnd())
                ++next;
        }
        if (at.second >= characterCount() || next > characterCount())
            return QString();
        return spanText(spanAt(next, type), startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        // The offset equal to the count is a valid caret place but has no character, so it gets an
        // empty rectangle.
        if (offset < 0 || offset >= characterCount())
            return QRect();
        QTextCursor c(memo()->document());
        c.setPosition(offset);
        QRect r = memo()->cursorRect(c);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        // cursorRect() is only as wide as the caret, so the width comes from the character itself,
        // selected by the step before.
        r.setWidth(QFontMetrics(memo()->font()).horizontalAdvance(c.selectedText()));
        return QRect(memo()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = memo()->viewport()->mapFromGlobal(point);
        // A point outside the viewport must be refused here, because cursorForPosition() would
        // still return the nearest position.
        if (!memo()->viewport()->rect().contains(local))
            return -1;
        return memo()->cursorForPosition(local).position();
    }
    // The view follows the caret; a reader moves the caret to scroll.
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        return WholeTextRun(offset, characterCount(), startOffset, endOffset);
    }

private:
    // No span yet; -2 stands for the caret. False for an offset outside the text.
    bool resolve(int& offset, int* startOffset, int* endOffset) const
    {
        *startOffset = *endOffset = -1;
        // The offset is a reference, so the caller goes on with the caret's real position.
        if (offset == -2)
            offset = cursorPosition();
        // The count itself is allowed, since the caret can stand after the last character.
        return offset >= 0 && offset <= characterCount();
    }
    QPlainTextEdit* memo() const { return static_cast<QPlainTextEdit*>(widget()); }
    int clamped(int offset) const { return qBound(0, offset, characterCount()); }

    QString spanText(Span span, int* startOffset, int* endOffset) const
    {
        *startOffset = span.first;
        *endOffset = span.second;
        return text(span.first, span.second);
    }

    Span spanAt(int offset, QAccessible::TextBoundaryType type) const
    {
        const int count = characterCount();
        QTextCursor c(memo()->document());
        c.setPosition(offset);
        switch (type) {
        case QAccessible::CharBoundary:
            return {offset, qMin(offset + 1, count)};
        case QAccessible::WordBoundary: {
            // Where Ctrl+Right goes from here, and back from there.
            c.movePosition(QTextCursor::NextWord);
            const int next = c.position();
            c.movePosition(QTextCursor::PreviousWord);
            // In "foo  bar" offset 1 goes on to 5 and back to 0, giving 0 to 5 with both blanks.
            // The minimum keeps the span from starting after the offset asked about.
            const int start = qMin(c.position(), offset);
            // At the end of the text there is no next word and the cursor stays put; the span then
            // ends at the count.
            return {start, next > offset ? next : qMin(offset + 1, count)};
        }
        case QAccessible::SentenceBoundary: {
            int start = 0, end = 0;
            // Qt's own implementation finds the sentence through this class's text() and
            // characterCount(); only the offsets are used, as spanText() fetches the text again.
            const QString s = QAccessibleTextInterface::textAtOffset(
                offset, QAccessible::SentenceBoundary, &start, &end);
            Q_UNUSED(s);
            return {start, end};
        }
        case QAccessible::LineBoundary: {
            // The line as laid out, wrapped at the box's width.
            c.movePosition(QTextCursor::StartOfLine);
            const int start = c.position();
            c.movePosition(QTextCursor::EndOfLine);
            return {start, c.position()};
        }
        case QAccessible::ParagraphBoundary:
            // A block's length counts its separator, so one is taken off: in "ab\ncd" the second
            // block starts at 3 with length 3, giving 3 to 5.
            return {c.block().position(), c.block().position() + c.block().length() - 1};
        case QAccessible::NoBoundary:
            break;
        }
        // With no boundary the whole text is one span.
        return {0, count};
    }
};

} // namespace

QAccessibleInterface* NewReadOnlyTextAccessible(QPlainTextEdit* memo)
{
    // The caller receives a newly allocated object; nothing here keeps a pointer to it or deletes
    // it.
    return new ReadOnlyTextAccessible(memo);
}
