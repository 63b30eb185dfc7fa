// SPDX-License-Identifier: MIT
#pragma once

#include "timer/CountMode.h"

#include <QString>

// What the start command made of the minutes text.
struct StartOutcome
{
    enum class Result {
        Ignored,  // blank: nothing changes
        Rejected, // not a whole number: the field gets the current minutes back
        Started   // counting from the new minutes, the alarm reset
    };
    Result result = Result::Ignored;
    // The mode to count in from now: a start in Clock Mode counts down.
    CountMode mode = CountMode::Down;
    // Started: what a screen reader is told, as after the Start button.
    QString announcement;
};
