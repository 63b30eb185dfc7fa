// SPDX-License-Identifier: MIT
#pragma once

#include "timer/CountMode.h"

// How the main window stands when the alarm begins.
enum class WindowVisibility {
    Minimised,
    Hidden,
    // Shown, but another window has the focus (or none of ours has).
    Inactive,
    Active,
};

// Whether the alarm's first step also sends a desktop notification: only when
// the user may not see the window, and only for an alarm that sounds (Alarm
// On, a counting mode; Clock Mode never reaches the alarm).
bool NotifyAtAlarm(WindowVisibility window, bool alarmOn, CountMode mode);
