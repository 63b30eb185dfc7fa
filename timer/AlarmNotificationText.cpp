// SPDX-License-Identifier: MIT
#include "timer/AlarmNotificationText.h"

// Turns whole minutes into the body, dropping leftover seconds: 90 gives "1 minute", 59 gives
// plain "Time is up".
QString AlarmNotificationBody(qint32 setSeconds)
{
    const qint32 minutes = setSeconds / 60;
    if (minutes <= 0)
        return QStringLiteral("Time is up");
    if (minutes == 1)
        return QStringLiteral("Time is up: 1 minute");
    return QStringLiteral("Time is up: %1 minutes").arg(minutes);
}
