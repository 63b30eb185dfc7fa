#pragma once

#include "platform/IClock.h"

// A clock that stands still until the test moves it.
class FakeClock : public IClock
{
public:
    QTime currentTime() const override
    {
        ++reads;
        return time;
    }
    QTime time{14, 5, 9};
    mutable int reads = 0;
};
