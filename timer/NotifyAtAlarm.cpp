#include "timer/NotifyAtAlarm.h"

bool NotifyAtAlarm(WindowVisibility window, bool alarmOn, int mode)
{
    return alarmOn && mode != 2 && window != WindowVisibility::Active;
}
