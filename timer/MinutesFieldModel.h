// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The editing rules of the minutes field: four positions, each a decimal
// digit or a blank, that keep their places (typing overwrites, deleting
// blanks). Text the program writes is placed right-aligned; the text read
// back drops the leading blanks only.
//
// A text the program writes that four such positions cannot hold (a sign,
// more than four characters, any other character) is kept and read back as
// written. The first edit replaces it as a whole, as if it were all selected.
//
// Positions are cursor positions: 0 is before the first character, length()
// after the last. The selection runs between the anchor and the cursor.
class MinutesFieldModel
{
public:
    static constexpr int Positions = 4;

    enum class KeyResult { Accepted, Refused };
    enum class FocusKind { KeyboardOrProgram, Mouse };

    MinutesFieldModel();

    // Program access.
    void setText(const QString& text);
    QString text() const;
    // What the field shows: the four positions with their blanks, or the
    // unfitting text as written.
    QString displayText() const;
    bool holdsUnfittingText() const { return m_unfitting; }

    // Editing keys.
    KeyResult typeCharacter(QChar c);
    void deleteForward();
    void deleteBackward();
    void paste(const QString& text);
    void cancelEdit();
    QString selectedText() const;

    // Focus and cursor.
    void focusIn(FocusKind kind);
    void setCursorPosition(int position, bool extendSelection = false);
    void moveLeft(bool extendSelection);
    void moveRight(bool extendSelection);
    void moveHome(bool extendSelection);
    void moveEnd(bool extendSelection);
    void selectAll();

    int length() const;
    int cursorPosition() const { return m_cursor; }
    int anchorPosition() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    int selectionStart() const;
    int selectionLength() const;

private:
    struct Content
    {
        QString cells;
        bool unfitting = false;
        QString raw;
    };

    void beginEdit();
    void blankSelection();
    void collapseTo(int position);

    Content current() const { return {m_cells, m_unfitting, m_raw}; }
    void restore(const Content& content);

    QString m_cells;          // always Positions characters, digits and blanks
    bool m_unfitting = false; // m_raw is shown and read instead of m_cells
    QString m_raw;
    int m_cursor = 0;
    int m_anchor = 0;
    Content m_beforeEdit; // what Escape puts back
};
