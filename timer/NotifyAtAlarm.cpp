// SPDX-License-Identifier: MIT
#include "timer/NotifyAtAlarm.h"

// Requires all three conditions; a shown window without focus still qualifies.
bool NotifyAtAlarm(WindowVisibility window, bool alarmOn, CountMode mode)
{
    return alarmOn && mode != CountMode::Clock && window != WindowVisibility::Active;
}
