#include "timer/TaskbarProgress.h"
#include "timer/TaskbarProgressChange.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TaskbarProgressFor, ElapsedOverSetSecondsOnlyWhileCountingDownToAnAlarm)
{
    struct Row
    {
        const char* what;
        int mode;
        bool running;
        qint32 count;
        qint32 set;
        qint32 alarmTicks;
        bool visible;
        double value;
    };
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
        if (r.visible) {
            EXPECT_DOUBLE_EQ(p.value, r.value) << r.what;
        }
    }
}

TEST(TaskbarProgressChange, SendsOnlyWhatChanged)
{
    TaskbarProgressChange change;
    // Nothing shown at first: hiding needs no message.
    EXPECT_FALSE(change.next({0.0, false}));
    EXPECT_FALSE(change.next({0.7, false}));

    const auto first = change.next({0.25, true});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 0.25);
    EXPECT_TRUE(first->visible);
    EXPECT_FALSE(change.next({0.25, true}));
    EXPECT_TRUE(change.next({0.5, true}));

    const auto hidden = change.next({0.5, false});
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->visible);
    // Once hidden, a hidden bar of another value is the same.
    EXPECT_FALSE(change.next({0.9, false}));
    // Shown again at the value it had before hiding: the entry must be told.
    EXPECT_TRUE(change.next({0.5, true}));
}

} // namespace
