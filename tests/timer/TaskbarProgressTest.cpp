// SPDX-License-Identifier: MIT
#include "timer/TaskbarProgress.h"
#include "timer/TaskbarProgressChange.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// The bar shows (set - count) / set: 240 left of 300 gives 60 / 300 = 0.2. A count of 500 would
// make this negative and is expected as 0.0, still visible.
TEST(TaskbarProgressFor, ElapsedOverSetSecondsOnlyWhileCountingDownToAnAlarm)
{
    struct Row
    {
        const char* what;
        int mode;
        bool running;
        qint32 count;
        qint32 set;
        // Alarm steps done hide the bar even when the count is positive again: 100 of 300 with 6
        // steps done shows nothing.
        qint32 alarmTicks;
        bool visible;
        double value;
    };
    // Both kMax - 1 and kMax are exact as double; as float both would round to 2^31 and the
    // quotient would be 1.0.
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    const Row rows[] = {
        {"just started", 0, true, 300, 300, 0, true, 0.0},
        {"a fifth gone", 0, true, 240, 300, 0, true, 0.2},
        {"last second", 0, true, 1, 300, 0, true, 299.0 / 300.0},
        {"the largest count", 0, true, 1, kMax, 0, true, double(kMax - 1) / double(kMax)},
        {"count above the set seconds", 0, true, 500, 300, 0, true, 0.0},
        {"at zero", 0, true, 0, 300, 0, false, 0.0},
        {"below zero", 0, true, -5, 300, 0, false, 0.0},
        {"alarm begun", 0, true, 0, 300, 1, false, 0.0},
        {"alarm spent, counting down again", 0, true, 100, 300, 6, false, 0.0},
        {"stopped", 0, false, 240, 300, 0, false, 0.0},
        {"Count Up", 1, true, 240, 300, 0, false, 0.0},
        {"other mode, counting up", 3, true, 240, 300, 0, false, 0.0},
        {"Clock Mode", 2, true, 240, 300, 0, false, 0.0},
        {"Clock Mode, stopped", 2, false, 240, 300, 0, false, 0.0},
        {"no set seconds", 0, true, 240, 0, 0, false, 0.0},
        {"negative set seconds", 0, true, 240, -60, 0, false, 0.0},
    };
    for (const Row& r : rows) {
        const TaskbarProgress p =
            TaskbarProgressFor(CountModeOfIndex(r.mode), r.running, r.count, r.set, r.alarmTicks);
        EXPECT_EQ(p.visible, r.visible) << r.what;
        // The value is compared only for a visible bar, so the 0.0 in hidden rows is a filler, not
        // a requirement.
        if (r.visible) {
            EXPECT_DOUBLE_EQ(p.value, r.value) << r.what;
        }
    }
}

// Which seconds of a running count down send a message: a hundredth of the
// bar at most between two, and the first second always.
TEST(TaskbarProgressChange, ACountSendsEachHundredthOfTheBar)
{
    struct Row
    {
        const char* what;
        qint32 setSeconds;
        // Seconds to simulate. For 9999 minutes a hundredth is 5999.4 s, so after the message at 1
        // the next is due at 6001, just past the 6000 ticks run here.
        int ticks;
        std::vector<int> sentAt; // elapsed seconds
    };
    const Row rows[] = {
        {"30 minutes: every 18 s", 1800, 60, {1, 19, 37, 55}},
        {"5 minutes: every 3 s", 300, 12, {1, 4, 7, 10}},
        {"100 s: a hundredth each second", 100, 5, {1, 2, 3, 4, 5}},
        {"1 minute: every second", 60, 4, {1, 2, 3, 4}},
        {"9999 minutes: the first second, then 100 minutes later", 599940, 6000, {1}},
        {"4 s: every second up to the last before zero", 4, 5, {1, 2, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TaskbarProgressChange change;
        change.stateChanged(); // the count was set
        std::vector<int> sentAt;
        for (int elapsed = 1; elapsed <= r.ticks; ++elapsed) {
            const TaskbarProgress wanted =
                TaskbarProgressFor(CountMode::Down, true, r.setSeconds - elapsed, r.setSeconds, 0);
            // In the 4 s row the count is 0 at second 4 and the bar is hidden; a message that
            // hides it is left out here, so the list ends at 3.
            if (const auto sent = change.next(wanted); sent && sent->visible)
                sentAt.push_back(elapsed);
        }
        EXPECT_EQ(sentAt, r.sentAt);
    }
}

TEST(TaskbarProgressChange, ShowingHidingAndChangesOfStateGoOutAtOnce)
{
    struct Step
    {
        const char* what;
        // Calls stateChanged() before this step, which lifts the hundredth threshold for the next
        // call: 0.26 to 0.261 is sent, yet an equal 0.26 still isn't.
        bool stateChanged;
        TaskbarProgress wanted;
        bool sent;
    };
    // The steps share one object and build on each other. The distance is measured from the value
    // sent, not from the last one asked for: after 0.25 is sent, 0.259 is held back and 0.26 goes
    // out, although it is just 0.001 beyond 0.259.
    const Step steps[] = {
        {"nothing shown at first: hiding needs no message", false, {0.0, false}, false},
        {"a hidden bar of another value is the same", false, {0.7, false}, false},
        {"shown", false, {0.25, true}, true},
        {"the same value", false, {0.25, true}, false},
        {"less than a hundredth further", false, {0.259, true}, false},
        {"a hundredth further than the value sent", false, {0.26, true}, true},
        {"back by less than a hundredth (a new count near the last)", false, {0.255, true}, false},
        {"the same after a change of state", true, {0.26, true}, false},
        {"a small step after a change of state", true, {0.261, true}, true},
        {"the change of state counts once", false, {0.262, true}, false},
        {"hidden (stop, alarm, another mode)", false, {0.262, false}, true},
        {"shown again at the value it had", false, {0.262, true}, true},
        {"a new count from the start", false, {0.0, true}, true},
    };
    TaskbarProgressChange change;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.stateChanged)
            change.stateChanged();
        const auto sent = change.next(s.wanted);
        // Stops at the first mismatch, because later steps depend on what was sent before.
        ASSERT_EQ(sent.has_value(), s.sent);
        if (sent) {
            EXPECT_EQ(*sent, s.wanted);
        }
    }
}

} // namespace
