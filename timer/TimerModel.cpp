// SPDX-License-Identifier: MIT
#include "timer/TimerModel.h"

#include "timer/StrToInt.h"

#include <optional>

// Advances the count and the alarm one tick at a time, and starts new counts from text. Tick
// changes only the count and the alarm steps, and hands the rest back as an outcome to apply.
// StartNew returns on blank or refused text before it changes any state.
TickOutcome TimerModel::Tick(CountMode mode, bool alarmOn, bool useWavFile)
{
    TickOutcome outcome;
    // The clock runs whether or not the timer does, and holds the alarm.
    if (mode == CountMode::Clock) {
        outcome.display = TickOutcome::Display::Clock;
        return outcome;
    }
    qint32& count = m_state.CountSeconds;
    qint32& steps = m_state.AlarmTicks;
    if (!m_state.Running)
        return outcome;

    if (mode == CountMode::Down) {
        if (count >= 1)
            --count;
    } else if (count < CountUpLimit) {
        ++count;
    }
    outcome.display = TickOutcome::Display::Count;

    // Tested after the count has moved, so the tick from 1 to 0 already takes the first step.
    if (!(alarmOn && count <= 0 && steps < AlarmSteps))
        return outcome;
    outcome.alarmStep = true;
    outcome.bringToFront = steps == 0;
    // Steps 0, 2 and 4 invert and 1, 3 and 5 do not, so the sixth step ends in normal colours.
    outcome.inverted = steps % 2 == 0;
    if (!useWavFile)
        outcome.sound = TickOutcome::Sound::Beep;
    else if (steps == 0)
        outcome.sound = TickOutcome::Sound::PlayWavOrBeep;
    else
        outcome.sound = TickOutcome::Sound::BeepWithoutWav;
    // Goes up last, because the choices above read the steps done before this one.
    ++steps;
    return outcome;
}

StartOutcome TimerModel::StartNew(const QString& minutesText, CountMode mode)
{
    const QString text = TrimControl(minutesText);
    if (text.isEmpty())
        return {StartOutcome::Result::Ignored, mode};
    const std::optional<qint32> minutes = StrToInt(text);
    if (!minutes)
        return {StartOutcome::Result::Rejected, mode};
    // Typed minutes reach 599940 s at most; program-written ones still fit.
    SetMinutes(*minutes);
    m_state.Running = true;
    m_state.AlarmTicks = 0;
    return {StartOutcome::Result::Started, mode == CountMode::Clock ? CountMode::Down : mode};
}

void TimerModel::SetMinutes(qint32 minutes)
{
    // Multiplied unsigned, where wrapping is defined; signed overflow would be undefined
    // behaviour.
    m_state.CountSeconds = static_cast<qint32>(static_cast<quint32>(minutes) * 60u);
    m_state.StartSeconds = m_state.CountSeconds;
}

TaskbarProgress TimerModel::Progress(CountMode mode) const
{
    return TaskbarProgressFor(mode, m_state.Running, m_state.CountSeconds, m_state.StartSeconds,
                              m_state.AlarmTicks);
}
