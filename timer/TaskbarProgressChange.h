// SPDX-License-Identifier: MIT
#pragma once

#include "timer/TaskbarProgress.h"

#include <optional>

// Remembers what the taskbar entry was last told, so that it is told only
// what it can show. A bar is drawn in pixels: a value that moved by less
// than a hundredth of the bar since the last message waits, so a 30-minute
// count sends every 18 s instead of every second. Showing or hiding the bar
// always goes out at once, and so does the first value after a change of
// state (a new count, a stop, the mode, the alarm).
class TaskbarProgressChange
{
public:
    // The least change of value worth a message.
    static constexpr double VisibleStep = 0.01;

    // The progress to send now, or nothing when the entry already shows it
    // closely enough. Before anything is sent the entry shows no bar.
    std::optional<TaskbarProgress> next(const TaskbarProgress& wanted);

    // The next value goes out whatever it is.
    void stateChanged() { m_force = true; }

private:
    TaskbarProgress m_sent;
    bool m_force = false;
};
