// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What the Start and Stop commands ask of the window: the count and the
// display stay, a screen reader hears what changed.
struct RunOutcome
{
    // Said once, politely: "Counting down, 25:00", "Stopped at 12:34".
    QString announcement;
};
