// SPDX-License-Identifier: MIT
#pragma once

// What the mode buttons select, in the order of the buttons.
enum class CountMode { Down = 0, Up = 1, Clock = 2 };

// The mode of a button index; any index but Count Down's and Clock Mode's
// counts up, as the tick has always treated it.
constexpr CountMode CountModeOfIndex(int index)
{
    if (index == static_cast<int>(CountMode::Down))
        return CountMode::Down;
    if (index == static_cast<int>(CountMode::Clock))
        return CountMode::Clock;
    return CountMode::Up;
}
