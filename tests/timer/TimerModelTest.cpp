// SPDX-License-Identifier: MIT
#include "timer/TimerModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Display = TickOutcome::Display;
using Sound = TickOutcome::Sound;
using Result = StartOutcome::Result;

// The tick table below spells this limit out as 9999, and the announcement test reads it as 166:39
// (166 * 60 + 39), so a change of the constant has to reach those rows too.
constexpr qint32 CountUpLimitSeconds = TimerModel::CountUpLimit;

// Each row sets up a timer of its own, ticks it once and checks both the stored state and the
// returned outcome, so rows depend neither on each other nor on their order.
TEST(TimerModel, OneTickOverModesStatesAndCounts)
{
    struct Row
    {
        CountMode mode;
        bool running;
        qint32 count;
        // Alarm steps already taken before the tick. At 6 the alarm is spent, and a further tick
        // at zero takes no step.
        qint32 alarmTicks;
        bool alarmOn;
        bool useWav;
        // After the tick.
        qint32 countAfter;
        qint32 alarmTicksAfter;
        Display display;
        // True exactly in the rows where the tick moves alarmTicks on by one.
        bool alarmStep;
        bool bringToFront;
        // Odd steps are inverted, even ones normal. The later-step rows here all land on an even
        // step (1 to 2, 3 to 4, 5 to 6); steps 3 and 5 are covered by the whole-alarm test below.
        bool inverted;
        Sound sound;
    } const rows[] = {
        // Counting, no alarm.
        {CountMode::Down, true, 1800, 0, true, false, 1799, 0, Display::Count, false, false, false,
         Sound::None},
        {CountMode::Up, true, 0, 0, true, false, 1, 0, Display::Count, false, false, false,
         Sound::None},
        {CountMode::Up, true, 9998, 0, true, false, 9999, 0, Display::Count, false, false, false,
         Sound::None},
        // Count Up stops at its limit, and from above it neither moves.
        {CountMode::Up, true, 9999, 0, true, false, 9999, 0, Display::Count, false, false, false,
         Sound::None},
        {CountMode::Up, true, 12000, 0, true, false, 12000, 0, Display::Count, false, false, false,
         Sound::None},
        // Stopped and Clock Mode leave count and alarm alone.
        {CountMode::Down, false, 5, 0, true, false, 5, 0, Display::Unchanged, false, false, false,
         Sound::None},
        {CountMode::Clock, true, 5, 0, true, false, 5, 0, Display::Clock, false, false, false,
         Sound::None},
        {CountMode::Clock, false, 0, 2, true, false, 0, 2, Display::Clock, false, false, false,
         Sound::None},
        // The alarm's steps: the first brings the window forward and inverts.
        {CountMode::Down, true, 1, 0, true, false, 0, 1, Display::Count, true, true, true,
         Sound::Beep},
        {CountMode::Down, true, 0, 1, true, false, 0, 2, Display::Count, true, false, false,
         Sound::Beep},
        {CountMode::Down, true, 0, 5, true, false, 0, 6, Display::Count, true, false, false,
         Sound::Beep},
        {CountMode::Down, true, 0, 6, true, false, 0, 6, Display::Count, false, false, false,
         Sound::None},
        // With the WAV file: the first step plays it, the others stay quiet
        // unless it is missing.
        {CountMode::Down, true, 0, 0, true, true, 0, 1, Display::Count, true, true, true,
         Sound::PlayWavOrBeep},
        {CountMode::Down, true, 0, 3, true, true, 0, 4, Display::Count, true, false, false,
         Sound::BeepWithoutWav},
        // Alarm off: counting ends at zero in silence.
        {CountMode::Down, true, 1, 0, false, false, 0, 0, Display::Count, false, false, false,
         Sound::None},
        // A count below zero (program-written minutes) raises the alarm in
        // Count Up, and counting down from it changes nothing.
        {CountMode::Up, true, -5, 0, true, false, -4, 1, Display::Count, true, true, true,
         Sound::Beep},
        {CountMode::Down, true, -4, 1, true, false, -4, 2, Display::Count, true, false, false,
         Sound::Beep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << int(row.mode) << " running " << row.running
                                        << " count " << row.count << " steps " << row.alarmTicks);
        // Setting the state directly lets a row begin in the middle of an alarm without ticking
        // its way there.
        TimerModel timer(
            {.CountSeconds = row.count, .Running = row.running, .AlarmTicks = row.alarmTicks});

        const TickOutcome tick = timer.Tick(row.mode, row.alarmOn, row.useWav);

        EXPECT_EQ(timer.CountSeconds(), row.countAfter);
        EXPECT_EQ(timer.AlarmTicks(), row.alarmTicksAfter);
        // A tick leaves the running flag alone even when the count reaches zero. The alarm needs
        // this, since its later steps come from further ticks at zero.
        EXPECT_EQ(timer.Running(), row.running);
        EXPECT_EQ(tick.display, row.display);
        EXPECT_EQ(tick.alarmStep, row.alarmStep);
        EXPECT_EQ(tick.bringToFront, row.bringToFront);
        EXPECT_EQ(tick.inverted, row.inverted);
        EXPECT_EQ(tick.sound, row.sound);
    }
}

// Running is not given, so this relies on a fresh state counting. From 2, the first tick leaves 1
// and is silent, the second reaches 0 and is itself the first alarm step, ticks three to seven are
// steps two to six, and the last three ticks do nothing.
TEST(TimerModel, WholeAlarmAlternatesSixStepsAndEnds)
{
    TimerModel timer({.CountSeconds = 2});
    std::vector<int> steps; // 0 no step, 1 normal, 2 inverted; 3 marks the front
    for (int i = 0; i < 10; ++i) {
        const TickOutcome tick = timer.Tick(CountMode::Down, true, false);
        // The front is asked about before inversion because the first step is both; the other way
        // round it would be recorded as 2 and the 3 would never appear.
        steps.push_back(!tick.alarmStep ? 0 : tick.bringToFront ? 3 : tick.inverted ? 2 : 1);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 3, 1, 2, 1, 2, 1, 0, 0, 0}));
    EXPECT_EQ(timer.AlarmTicks(), TimerModel::AlarmSteps);
}

// Blanks around a number are accepted, blanks inside it are not. The number must fit 32 signed
// bits, but its seconds need not: 35791395 * 60 is 2147483700, which wraps to -2147483596, while
// 2147483648 is already rejected as minutes.
TEST(TimerModel, StartCommandOverFieldTexts)
{
    struct Row
    {
        const char* text;
        Result outcome;
        // No started row gives 754, which is not a multiple of 60, so an untouched count cannot be
        // mistaken for a new one.
        qint32 count; // 754 when nothing changes
    } const rows[] = {
        {"", Result::Ignored, 754},
        {" \t\r\n", Result::Ignored, 754},
        {"   7", Result::Started, 420},
        {"7   ", Result::Started, 420},
        {"0", Result::Started, 0},
        {"0045", Result::Started, 2700},
        {"9999", Result::Started, 599940},
        {"+3", Result::Started, 180},
        {"-5", Result::Started, -300},
        // Minutes times 60 wrap modulo 2^32, as the stored value always did.
        {"35791394", Result::Started, 2147483640},
        {"35791395", Result::Started, qint32(quint32(35791395) * 60u)},
        {"1 30", Result::Rejected, 754},
        {"12a", Result::Rejected, 754},
        {"2147483648", Result::Rejected, 754},
        {"-", Result::Rejected, 754},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Stopped and with a spent alarm, so that a start has both a flag to set and steps to
        // clear.
        TimerModel timer(
            {.CountSeconds = 754, .Running = false, .AlarmTicks = 6, .StartSeconds = 754});

        EXPECT_EQ(timer.StartNew(QString::fromLatin1(row.text), CountMode::Up).result, row.outcome);

        const bool started = row.outcome == Result::Started;
        EXPECT_EQ(timer.CountSeconds(), row.count);
        EXPECT_EQ(timer.Running(), started);
        // Without this reset a new count would reach zero with its six steps already used up and
        // stay silent.
        EXPECT_EQ(timer.AlarmTicks(), started ? 0 : 6);
        // A start sets the count and the value it is measured against together, so one column
        // serves for both.
        EXPECT_EQ(timer.StartSeconds(), row.count);
    }
}

TEST(TimerModel, AStartInClockModeCountsDownAndOthersKeepTheirMode)
{
    // The first element names std::pair so that the list's element type can be deduced; the bare
    // braces after it follow that type.
    for (auto [mode, after] : {std::pair{CountMode::Down, CountMode::Down},
                               {CountMode::Up, CountMode::Up},
                               {CountMode::Clock, CountMode::Down}}) {
        TimerModel timer;
        EXPECT_EQ(timer.StartNew(QStringLiteral("5"), mode).mode, after) << int(mode);
    }
    // A start that does not happen keeps the clock.
    TimerModel timer;
    EXPECT_EQ(timer.StartNew(QStringLiteral("1 30"), CountMode::Clock).mode, CountMode::Clock);
}

// Minutes are not carried into hours, and a count below zero is worded as 00:00 while the stored
// count stays negative.
TEST(TimerModel, StartAndStopSayWhatChangedWithTheCountAsShown)
{
    struct Row
    {
        bool start;
        CountMode mode;
        qint32 count;
        const char* said;
    } const rows[] = {
        {true, CountMode::Down, 1500, "Counting down, 25:00"},
        {false, CountMode::Down, 754, "Stopped at 12:34"},
        {true, CountMode::Up, 5, "Counting up, 00:05"},
        {false, CountMode::Up, CountUpLimitSeconds, "Stopped at 166:39"},
        // A spent alarm at zero, and a program-written negative count.
        {true, CountMode::Down, 0, "Counting down, 00:00"},
        {false, CountMode::Down, -300, "Stopped at 00:00"},
        {true, CountMode::Clock, 754, "Started, Clock Mode shows the time of day"},
        {false, CountMode::Clock, 754, "Stopped, Clock Mode shows the time of day"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        // Running is the opposite of what the call asks for, so each row is a real change. The
        // three alarm steps would show a reset, which StartNew does but Start and Stop do not.
        const TimerModel::State before{.CountSeconds = row.count,
                                       .Running = !row.start,
                                       .AlarmTicks = 3,
                                       .StartSeconds = 1800};
        TimerModel timer(before);

        const RunOutcome run = row.start ? timer.Start(row.mode) : timer.Stop(row.mode);

        EXPECT_EQ(run.announcement, QString::fromLatin1(row.said));
        // Only whether it runs changes.
        EXPECT_EQ(timer.Running(), row.start);
        EXPECT_EQ(timer.CountSeconds(), before.CountSeconds);
        EXPECT_EQ(timer.AlarmTicks(), before.AlarmTicks);
    }
}

// One timer serves all four calls, so the second start also shows that a running count can be
// replaced and is announced anew.
TEST(TimerModel, AStartFromTheFieldSaysTheNewCountOnlyWhenItStarts)
{
    TimerModel timer;
    // Clock Mode gives way to Count Down, in the words of the mode it counts in.
    EXPECT_EQ(timer.StartNew(QStringLiteral("5"), CountMode::Clock).announcement,
              QStringLiteral("Counting down, 05:00"));
    // 200 minutes are 12000 seconds, above the Count Up limit, and are still taken and announced
    // as they stand.
    EXPECT_EQ(timer.StartNew(QStringLiteral("200"), CountMode::Up).announcement,
              QStringLiteral("Counting up, 200:00"));
    EXPECT_EQ(timer.StartNew(QStringLiteral("1 30"), CountMode::Down).announcement, QString());
    EXPECT_EQ(timer.StartNew(QStringLiteral("  "), CountMode::Down).announcement, QString());
}

// Progress is the elapsed share: after 150 ticks 450 of 600 seconds remain, giving 150 / 600 =
// 0.25. That value and 0.0 are exact in binary, so comparing for equality works.
TEST(TimerModel, ProgressMeasuresTheCountAgainstWhatItWasSetTo)
{
    TimerModel timer;
    timer.SetMinutes(10);
    EXPECT_EQ(timer.StartSeconds(), 600);
    EXPECT_EQ(timer.Progress(CountMode::Down), (TaskbarProgress{0.0, true}));
    for (int i = 0; i < 150; ++i)
        timer.Tick(CountMode::Down, true, false);
    EXPECT_EQ(timer.Progress(CountMode::Down), (TaskbarProgress{0.25, true}));
    timer.Stop();
    // Once stopped, the result is the default value, not the fraction reached so far.
    EXPECT_EQ(timer.Progress(CountMode::Down), TaskbarProgress{});
}

// The negative rows tell truncation from flooring: -61 gives -1 where flooring gives -2, and -59
// gives 0 where flooring gives -1.
TEST(TimerModel, MinutesRoundTowardZero)
{
    for (auto [count, minutes] : {std::pair{30, 0}, {-61, -1}, {-59, 0}, {754, 12}, {60, 1}}) {
        EXPECT_EQ(TimerModel({.CountSeconds = count}).Minutes(), minutes) << count;
    }
}

TEST(TimerModel, ModeOfAButtonIndex)
{
    EXPECT_EQ(CountModeOfIndex(0), CountMode::Down);
    EXPECT_EQ(CountModeOfIndex(1), CountMode::Up);
    EXPECT_EQ(CountModeOfIndex(2), CountMode::Clock);
    // No button selected counts up, as it always did.
    EXPECT_EQ(CountModeOfIndex(-1), CountMode::Up);
    // An index past the last mode falls back in the same way as a negative one.
    EXPECT_EQ(CountModeOfIndex(3), CountMode::Up);
}

} // namespace
