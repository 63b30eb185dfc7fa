// SPDX-License-Identifier: MIT
#pragma once

// A window manager's keyboard move (Alt+F7, or Move in its window menu) that
// ends where it began moves no frame; all the window hears of it are the
// grabs. The window manager takes the keyboard and the pointer, both on the
// frame or the root, and hands the keyboard back from there. Its shortcuts
// and switchers take the keyboard alone, and its window menu hands the
// keyboard back from the menu's own window. This tells the move from those,
// from the window's focus notices and the pointer's crossing notices on the
// window and its frame.
class KeyboardMoveEnd
{
public:
    // The window lost the keyboard to a grab.
    void keyboardTaken()
    {
        m_keyboardTaken = true;
        m_pointerTaken = false;
    }
    // The pointer crossed into or out of a grab on the window or its frame.
    void pointerTaken() { m_pointerTaken = m_pointerTaken || m_keyboardTaken; }
    // The window has the keyboard again: at the end of a grab (`ungrab`),
    // and then from the frame or the root (`fromAncestor`), or for another
    // reason. True when what ended was a move of the frame.
    bool keyboardBack(bool ungrab, bool fromAncestor)
    {
        const bool move = ungrab && fromAncestor && m_keyboardTaken && m_pointerTaken;
        m_keyboardTaken = false;
        m_pointerTaken = false;
        return move;
    }

private:
    bool m_keyboardTaken = false;
    bool m_pointerTaken = false;
};
