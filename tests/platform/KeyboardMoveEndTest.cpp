// SPDX-License-Identifier: MIT
#include "platform/KeyboardMoveEnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The notices as the window hears them, one letter each: K the keyboard
// taken by a grab, P a crossing of a pointer grab (on the window or the
// frame), A the keyboard back at the grab's end from the frame or the root,
// M back from another window (a menu), F back for no grab at all.
bool endsAMove(const std::string& notices)
{
    KeyboardMoveEnd move;
    bool ended = false;
    for (const char n : notices) {
        if (n == 'K')
            move.keyboardTaken();
        else if (n == 'P')
            move.pointerTaken();
        else
            ended = move.keyboardBack(n != 'F', n == 'A');
    }
    return ended;
}

TEST(KeyboardMoveEnd, TellsAMoveFromTheOtherGrabsOfTheWindowManager)
{
    const struct
    {
        const char* what;
        const char* notices;
        bool move;
    } rows[] = {
        // Alt+F7 then Enter, as xfwm4, metacity and icewm send it.
        {"keyboard and pointer on the frame", "KPA", true},
        {"the pointer's grab crossed twice", "KPPA", true},
        {"a shortcut: the keyboard alone", "KA", false},
        {"the window menu closed with Escape", "KPM", false},
        {"a drag with the mouse, then a shortcut", "PKA", false},
        {"a move, then a shortcut", "KPAKA", false},
        {"the focus back without a grab's end", "KPF", false},
        {"a grab's end without its start", "PA", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(endsAMove(row.notices), row.move) << row.what;
}

} // namespace
