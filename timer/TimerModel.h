#pragma once

#include "timer/CountMode.h"
#include "timer/StartOutcome.h"
#include "timer/TickOutcome.h"

#include <QString>
#include <QtGlobal>

// The timer's state and arithmetic, without a window: the count, whether it
// runs, and how far the alarm has gone. The window reads its controls,
// calls in here and applies what comes back.
class TimerModel
{
public:
    // The seconds on the display; below zero only when a program-written
    // minutes value made it so.
    qint32 CountSeconds = 1800;
    bool Running = true;
    // Steps of the alarm done since the last start command, 0 to 6.
    qint32 AlarmTicks = 0;

    static constexpr qint32 AlarmSteps = 6;
    // Count Up stops here.
    static constexpr qint32 CountUpLimit = 9999;

    // One second: counts in the given mode and, at zero with the alarm on,
    // takes the alarm's next step.
    TickOutcome Tick(CountMode mode, bool alarmOn, bool useWavFile);

    // The start command on the minutes field's text.
    StartOutcome StartNew(const QString& minutesText);

    // The whole minutes of the count, as the minutes field shows them.
    qint32 Minutes() const { return CountSeconds / 60; }
    // Minutes times 60, wrapping modulo 2^32 as the stored value always did.
    void SetMinutes(qint32 minutes);
};
