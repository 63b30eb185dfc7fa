// SPDX-License-Identifier: MIT
#include "timer/MinutesFieldModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Edits the field as a fixed row of cells that are overwritten or blanked in place, so digits
// never shift sideways. The editing methods call beginEdit before they touch a cell; it swaps a
// kept unfitting text for four selected blanks, so the code after it can index m_cells. setText
// and focusIn take the baseline that cancelEdit puts back.
const QChar Blank = QLatin1Char(' ');

// Compares with the ASCII range, since QChar::isDigit would also accept digits of other scripts,
// which ScanDecimalDigits refuses.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool fitsPositions(const QString& text)
{
    if (text.size() > MinutesFieldModel::Positions)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isDigit(c) || c == Blank; });
}

} // namespace

// current() reads the three content members, so m_beforeEdit has to stay declared after them.
MinutesFieldModel::MinutesFieldModel() : m_cells(Positions, Blank), m_beforeEdit(current()) {}

void MinutesFieldModel::setText(const QString& text)
{
    if (fitsPositions(text)) {
        // "30" becomes two blanks, then 3 and 0; an empty text gives four blanks.
        m_cells = QString(Positions - text.size(), Blank) + text;
        m_unfitting = false;
        m_raw.clear();
    } else {
        m_unfitting = true;
        m_raw = text;
    }
    // The program's text is the new baseline: Escape must not bring back what
    // the program has just replaced.
    m_beforeEdit = current();
    // The old cursor and anchor may lie beyond the new length, so both are set afresh.
    selectAll();
}

QString MinutesFieldModel::text() const
{
    if (m_unfitting)
        return m_raw;
    // A blank between or after digits stays: " 1 5" reads back as "1 5". Four blanks give an empty
    // text.
    qsizetype first = 0;
    while (first < m_cells.size() && m_cells.at(first) == Blank)
        ++first;
    return m_cells.mid(first);
}

QString MinutesFieldModel::displayText() const
{
    return m_unfitting ? m_raw : m_cells;
}

MinutesFieldModel::KeyResult MinutesFieldModel::typeCharacter(QChar c)
{
    if (!isDigit(c))
        return KeyResult::Refused;
    if (!m_unfitting && !hasSelection() && m_cursor >= Positions)
        return KeyResult::Refused; // there is no fifth position
    // Runs after both refusals, so a refused key leaves an unfitting text whole.
    beginEdit();
    if (hasSelection())
        blankSelection();
    m_cells[m_cursor] = c;
    collapseTo(m_cursor + 1);
    return KeyResult::Accepted;
}

// Without a selection the cursor stays, so repeated presses blank the same cell.
void MinutesFieldModel::deleteForward()
{
    beginEdit();
    if (hasSelection())
        blankSelection();
    else if (m_cursor < Positions)
        m_cells[m_cursor] = Blank;
}

void MinutesFieldModel::deleteBackward()
{
    beginEdit();
    if (hasSelection()) {
        blankSelection();
    } else if (m_cursor > 0) {
        // Steps back first, so the index names the cell before the old cursor: from 3, cell 2 is
        // blanked.
        collapseTo(m_cursor - 1);
        m_cells[m_cursor] = Blank;
    }
}

void MinutesFieldModel::paste(const QString& text)
{
    // Without this return an empty paste would still blank the selection.
    if (text.isEmpty())
        return;
    beginEdit();
    if (hasSelection())
        blankSelection();
    // Pasting "1x2" at 0 writes 1, a blank and 2, and leaves the cursor at 3. What runs past the
    // last cell is dropped.
    int position = m_cursor;
    for (qsizetype i = 0; i < text.size() && position < Positions; ++i, ++position) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one character, not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        m_cells[position] = isDigit(c) ? c : Blank;
    }
    collapseTo(position);
}

void MinutesFieldModel::cancelEdit()
{
    // The baseline holds no cursor, and the length may change with it, hence the new selection.
    restore(m_beforeEdit);
    selectAll();
}

QString MinutesFieldModel::selectedText() const
{
    return displayText().mid(selectionStart(), selectionLength());
}

void MinutesFieldModel::focusIn(FocusKind kind)
{
    m_beforeEdit = current();
    if (kind == FocusKind::KeyboardOrProgram)
        selectAll();
    else
        collapseTo(m_cursor); // the click then places the cursor
}

void MinutesFieldModel::setCursorPosition(int position, bool extendSelection)
{
    // The clamp lets moveLeft and moveRight pass a position one step outside the text.
    m_cursor = std::clamp(position, 0, length());
    if (!extendSelection)
        m_anchor = m_cursor;
}

void MinutesFieldModel::moveLeft(bool extendSelection)
{
    // As in a line edit, Left on a selection goes to its start and ends it.
    if (!extendSelection && hasSelection())
        collapseTo(selectionStart());
    else
        setCursorPosition(m_cursor - 1, extendSelection);
}

void MinutesFieldModel::moveRight(bool extendSelection)
{
    if (!extendSelection && hasSelection())
        collapseTo(selectionStart() + selectionLength());
    else
        setCursorPosition(m_cursor + 1, extendSelection);
}

void MinutesFieldModel::moveHome(bool extendSelection)
{
    setCursorPosition(0, extendSelection);
}

void MinutesFieldModel::moveEnd(bool extendSelection)
{
    setCursorPosition(length(), extendSelection);
}

void MinutesFieldModel::selectAll()
{
    m_anchor = 0;
    m_cursor = length();
}

int MinutesFieldModel::length() const
{
    return m_unfitting ? static_cast<int>(m_raw.size()) : Positions;
}

int MinutesFieldModel::selectionStart() const
{
    return std::min(m_cursor, m_anchor);
}

int MinutesFieldModel::selectionLength() const
{
    return std::abs(m_cursor - m_anchor);
}

void MinutesFieldModel::beginEdit()
{
    if (!m_unfitting)
        return;
    // The unfitting text has no positions to edit one by one: the edit
    // replaces all of it.
    m_unfitting = false;
    m_raw.clear();
    m_cells = QString(Positions, Blank);
    // Needs m_unfitting already false, so that length() gives Positions and the cursor stays
    // within the cells.
    selectAll();
}

void MinutesFieldModel::blankSelection()
{
    const int start = selectionStart();
    for (int i = start; i < start + selectionLength(); ++i)
        m_cells[i] = Blank;
    // Collapsing has to wait until here, since the loop's bound is worked out from the cursor and
    // anchor.
    collapseTo(start);
}

void MinutesFieldModel::collapseTo(int position)
{
    m_cursor = position;
    m_anchor = position;
}

void MinutesFieldModel::restore(const Content& content)
{
    m_cells = content.cells;
    m_unfitting = content.unfitting;
    m_raw = content.raw;
}
