// SPDX-License-Identifier: MIT
#include "timer/TaskbarProgress.h"

#include <algorithm>

TaskbarProgress TaskbarProgressFor(CountMode mode, bool running, qint32 countSeconds,
                                   qint32 setSeconds, qint32 alarmTicks)
{
    if (mode != CountMode::Down || !running || alarmTicks != 0 || setSeconds <= 0 ||
        countSeconds <= 0)
        return {};
    // A count above the set seconds (Count Up, then back to Count Down) has
    // nothing elapsed yet.
    const double elapsed = double(setSeconds) - double(countSeconds);
    return {std::clamp(elapsed / double(setSeconds), 0.0, 1.0), true};
}
