// SPDX-License-Identifier: MIT
#pragma once

#include "timer/TimerModel.h"

// Puts a timer where no one command puts it (a second before the alarm, an
// alarm half run, a count from a hand-edited file), the rest of its state
// kept.
inline void SetCount(TimerModel& timer, qint32 seconds)
{
    TimerModel::State state = timer.state();
    state.CountSeconds = seconds;
    timer = TimerModel(state);
}

inline void SetAlarmTicks(TimerModel& timer, qint32 steps)
{
    TimerModel::State state = timer.state();
    state.AlarmTicks = steps;
    timer = TimerModel(state);
}

inline void SetRunning(TimerModel& timer, bool running)
{
    if (running)
        timer.Start();
    else
        timer.Stop();
}
