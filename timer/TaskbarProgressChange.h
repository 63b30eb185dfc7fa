#pragma once

#include "timer/TaskbarProgress.h"

#include <optional>

// Remembers what the taskbar entry was last told, so that it is told only
// what changed. Asked once a tick, it sends at most once a second.
class TaskbarProgressChange
{
public:
    // The progress to send now, or nothing when the entry already shows it.
    // Before anything is sent the entry shows no bar.
    std::optional<TaskbarProgress> next(const TaskbarProgress& wanted);

private:
    TaskbarProgress m_sent;
};
