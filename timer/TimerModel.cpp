#include "timer/TimerModel.h"

#include "timer/StrToInt.h"

#include <optional>

TickOutcome TimerModel::Tick(CountMode mode, bool alarmOn, bool useWavFile)
{
    TickOutcome outcome;
    // The clock runs whether or not the timer does, and holds the alarm.
    if (mode == CountMode::Clock) {
        outcome.display = TickOutcome::Display::Clock;
        return outcome;
    }
    if (!Running)
        return outcome;

    if (mode == CountMode::Down) {
        if (CountSeconds >= 1)
            --CountSeconds;
    } else if (CountSeconds < CountUpLimit) {
        ++CountSeconds;
    }
    outcome.display = TickOutcome::Display::Count;

    if (!(alarmOn && CountSeconds <= 0 && AlarmTicks < AlarmSteps))
        return outcome;
    outcome.alarmStep = true;
    outcome.bringToFront = AlarmTicks == 0;
    outcome.inverted = AlarmTicks % 2 == 0;
    if (!useWavFile)
        outcome.sound = TickOutcome::Sound::Beep;
    else if (AlarmTicks == 0)
        outcome.sound = TickOutcome::Sound::PlayWavOrBeep;
    else
        outcome.sound = TickOutcome::Sound::BeepWithoutWav;
    ++AlarmTicks;
    return outcome;
}

StartOutcome TimerModel::StartNew(const QString& minutesText)
{
    const QString text = TrimControl(minutesText);
    if (text.isEmpty())
        return StartOutcome::Ignored;
    const std::optional<qint32> minutes = StrToInt(text);
    if (!minutes)
        return StartOutcome::Rejected;
    // Typed minutes reach 599940 s at most; program-written ones still fit.
    SetMinutes(*minutes);
    Running = true;
    AlarmTicks = 0;
    return StartOutcome::Started;
}

void TimerModel::SetMinutes(qint32 minutes)
{
    CountSeconds = static_cast<qint32>(static_cast<quint32>(minutes) * 60u);
}
