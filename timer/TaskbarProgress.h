// SPDX-License-Identifier: MIT
#pragma once

#include "timer/CountMode.h"

#include <QtGlobal>

// What the taskbar entry shows of the count: a bar filled to `value` (0 to 1),
// or no bar at all.
struct TaskbarProgress
{
    double value = 0.0;
    bool visible = false;

    // Two hidden bars are the same whatever their values.
    bool operator==(const TaskbarProgress& other) const
    {
        return visible == other.visible && (!visible || value == other.value);
    }
};

// The bar for the timer's state: elapsed over set seconds, only while Count
// Down runs towards an alarm still to come. Stopped, Count Up, Clock
// Mode, a count at zero and an alarm that has begun hide it; so does a count
// with no set seconds to measure against.
TaskbarProgress TaskbarProgressFor(CountMode mode, bool running, qint32 countSeconds,
                                   qint32 setSeconds, qint32 alarmTicks);
