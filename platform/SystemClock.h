// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IClock.h"

// The system clock, and the time settings of the user's locale (LC_TIME and
// friends).
class SystemClock : public IClock
{
public:
    QTime currentTime() const override;
    RegionalTimeSettings regionalSettings() const override;
};
