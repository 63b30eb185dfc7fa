// SPDX-License-Identifier: MIT
#pragma once

#include "timer/CountMode.h"
#include "timer/RunOutcome.h"
#include "timer/StartOutcome.h"
#include "timer/TaskbarProgress.h"
#include "timer/TickOutcome.h"

#include <QString>
#include <QtGlobal>

// The timer without a window: the count, whether it runs, how far the alarm
// has gone and what the count was set to. The window reads its controls,
// calls a command here and applies what comes back.
class TimerModel
{
public:
    struct State
    {
        // The seconds on the display; below zero only when a program-written
        // minutes value made it so.
        qint32 CountSeconds = 1800;
        bool Running = true;
        // Steps of the alarm done since the last start command, 0 to 6.
        qint32 AlarmTicks = 0;
        // What the count was last set to, from the settings or a start.
        qint32 StartSeconds = 1800;
    };

    TimerModel() = default;
    // A state that no one command reaches, as tests need.
    explicit TimerModel(const State& state) : m_state(state) {}

    static constexpr qint32 AlarmSteps = 6;
    // Count Up stops here.
    static constexpr qint32 CountUpLimit = 9999;

    const State& state() const { return m_state; }
    qint32 CountSeconds() const { return m_state.CountSeconds; }
    bool Running() const { return m_state.Running; }
    qint32 AlarmTicks() const { return m_state.AlarmTicks; }
    qint32 StartSeconds() const { return m_state.StartSeconds; }

    // One second: counts in the given mode and, at zero with the alarm on,
    // takes the alarm's next step.
    TickOutcome Tick(CountMode mode, bool alarmOn, bool useWavFile);

    // The start command on the minutes field's text, in the current mode.
    StartOutcome StartNew(const QString& minutesText, CountMode mode);
    // Counting goes on, or stops, from where it stands.
    void Start() { m_state.Running = true; }
    void Stop() { m_state.Running = false; }
    // The same as the user's Start and Stop commands in the current mode,
    // with what to tell a screen reader.
    RunOutcome Start(CountMode mode);
    RunOutcome Stop(CountMode mode);

    // The whole minutes of the count, as the minutes field shows them.
    qint32 Minutes() const { return m_state.CountSeconds / 60; }
    // The count set to minutes times 60, wrapping modulo 2^32 as the stored
    // value always did.
    void SetMinutes(qint32 minutes);

    // The taskbar entry's bar for the count in this mode.
    TaskbarProgress Progress(CountMode mode) const;

private:
    State m_state;
};
