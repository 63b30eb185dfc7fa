// SPDX-License-Identifier: MIT
#include "timer/TimerModel.h"

#include "timer/DisplayText.h"
#include "timer/StrToInt.h"

#include <optional>

namespace {

// In the mode's own words, with the count as the display shows it; Clock
// Mode shows the time of day whether or not the timer runs.
QString RunAnnouncement(bool running, CountMode mode, qint32 countSeconds)
{
    if (mode == CountMode::Clock)
        return running ? QStringLiteral("Started, Clock Mode shows the time of day")
                       : QStringLiteral("Stopped, Clock Mode shows the time of day");
    if (!running)
        return QStringLiteral("Stopped at ") + DisplayText(countSeconds);
    return (mode == CountMode::Down ? QStringLiteral("Counting down, ")
                                    : QStringLiteral("Counting up, ")) +
           DisplayText(countSeconds);
}

} // namespace

// The count moves before the alarm is tested, so the tick that takes it from 1 to 0 also runs the
// first alarm step.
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
        // A count at zero or below stays where it is, so the alarm condition holds on the ticks
        // that follow.
        if (count >= 1)
            --count;
    } else if (count < CountUpLimit) {
        // A count already past the limit, such as 12000 from 200 minutes, is left alone rather
        // than pulled back.
        ++count;
    }
    outcome.display = TickOutcome::Display::Count;

    // After six steps this returns early on each tick, until a start command clears the step
    // counter.
    if (!(alarmOn && count <= 0 && steps < AlarmSteps))
        return outcome;
    outcome.alarmStep = true;
    outcome.bringToFront = steps == 0;
    // steps still holds the number of steps done before this one: 0, 2 and 4 invert, 1, 3 and 5 do
    // not, so the last step leaves black on white. The increment has to stay below these tests.
    outcome.inverted = steps % 2 == 0;
    if (!useWavFile)
        outcome.sound = TickOutcome::Sound::Beep;
    else if (steps == 0)
        outcome.sound = TickOutcome::Sound::PlayWavOrBeep;
    else
        outcome.sound = TickOutcome::Sound::BeepWithoutWav;
    ++steps;
    return outcome;
}

StartOutcome TimerModel::StartNew(const QString& minutesText, CountMode mode)
{
    const QString text = TrimControl(minutesText);
    if (text.isEmpty())
        return {StartOutcome::Result::Ignored, mode, {}};
    const std::optional<qint32> minutes = StrToInt(text);
    // Both early returns come before any change of state, so a refused text leaves a running count
    // and its alarm as they were.
    if (!minutes)
        return {StartOutcome::Result::Rejected, mode, {}};
    // Typed minutes reach 599940 s at most; program-written ones still fit.
    SetMinutes(*minutes);
    m_state.Running = true;
    // Only this start rearms the alarm; Start() keeps the steps already done.
    m_state.AlarmTicks = 0;
    const CountMode counting = mode == CountMode::Clock ? CountMode::Down : mode;
    return {StartOutcome::Result::Started, counting,
            RunAnnouncement(true, counting, m_state.CountSeconds)};
}

RunOutcome TimerModel::Start(CountMode mode)
{
    Start();
    return {RunAnnouncement(true, mode, m_state.CountSeconds)};
}

RunOutcome TimerModel::Stop(CountMode mode)
{
    Stop();
    return {RunAnnouncement(false, mode, m_state.CountSeconds)};
}

void TimerModel::SetMinutes(qint32 minutes)
{
    // The product is formed unsigned because signed overflow is undefined: 71582789 minutes give
    // 4294967340, which wraps to 44 seconds.
    m_state.CountSeconds = static_cast<qint32>(static_cast<quint32>(minutes) * 60u);
    m_state.StartSeconds = m_state.CountSeconds;
}

TaskbarProgress TimerModel::Progress(CountMode mode) const
{
    return TaskbarProgressFor(mode, m_state.Running, m_state.CountSeconds, m_state.StartSeconds,
                              m_state.AlarmTicks);
}
