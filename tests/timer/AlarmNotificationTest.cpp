// SPDX-License-Identifier: MIT
#include "timer/AlarmNotificationText.h"
#include "timer/NotifyAtAlarm.h"

#include "tests/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const char* nameOf(WindowVisibility w)
{
    switch (w) {
    case WindowVisibility::Minimised:
        return "minimised";
    case WindowVisibility::Hidden:
        return "hidden";
    case WindowVisibility::Inactive:
        return "inactive";
    case WindowVisibility::Active:
        return "active";
    }
    return "?";
}

TEST(NotifyAtAlarm, OnlyAnAlarmThatSoundsWhileTheWindowIsOutOfSight)
{
    struct Row
    {
        WindowVisibility window;
        bool alarmOn;
        int mode;
        bool notify;
    };
    using W = WindowVisibility;
    const Row rows[] = {
        // Count Down: every state but the active window.
        {W::Minimised, true, 0, true},
        {W::Hidden, true, 0, true},
        {W::Inactive, true, 0, true},
        {W::Active, true, 0, false},
        // Count Up raises the alarm too, from a count at or below zero.
        {W::Minimised, true, 1, true},
        {W::Inactive, true, 1, true},
        {W::Active, true, 1, false},
        // Any other mode counts up like Count Up.
        {W::Minimised, true, 3, true},
        {W::Minimised, true, -1, true},
        // Clock Mode has no alarm.
        {W::Minimised, true, 2, false},
        {W::Hidden, true, 2, false},
        {W::Inactive, true, 2, false},
        {W::Active, true, 2, false},
        // Alarm Off: never, whatever the window.
        {W::Minimised, false, 0, false},
        {W::Hidden, false, 0, false},
        {W::Inactive, false, 1, false},
        {W::Active, false, 0, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(NotifyAtAlarm(r.window, r.alarmOn, CountModeOfIndex(r.mode)), r.notify)
            << nameOf(r.window) << ", Alarm On " << r.alarmOn << ", mode " << r.mode;
    }
}

TEST(AlarmNotificationBody, NamesTheWholeMinutesThatWereSet)
{
    struct Row
    {
        qint32 setSeconds;
        const char* body;
    };
    const Row rows[] = {
        {300, "Time is up: 5 minutes"},
        {60, "Time is up: 1 minute"},
        {120, "Time is up: 2 minutes"},
        {599940, "Time is up: 9999 minutes"},
        // Settings-file counts: huge, negative, or no minutes at all.
        {std::numeric_limits<qint32>::max(), "Time is up: 35791394 minutes"},
        {0, "Time is up"},
        {59, "Time is up"},
        {-60, "Time is up"},
        {std::numeric_limits<qint32>::min(), "Time is up"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AlarmNotificationBody(r.setSeconds), QString::fromLatin1(r.body)) << r.setSeconds;
}

} // namespace
