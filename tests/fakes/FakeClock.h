// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IClock.h"

// A clock that stands still until the test moves it, with regional settings
// the test chooses.
class FakeClock : public IClock
{
public:
    QTime currentTime() const override
    {
        ++reads;
        return time;
    }
    RegionalTimeSettings regionalSettings() const override { return settings; }
    QTime time{14, 5, 9};
    RegionalTimeSettings settings;
    mutable int reads = 0;
};
