// SPDX-License-Identifier: MIT
#pragma once

#include "timer/RegionalTimeSettings.h"

#include <QTime>

// The local wall-clock time of day and the user's regional settings for
// writing it: every text of the time needs both, and tests set both.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QTime currentTime() const = 0;
    // Read anew on each call.
    virtual RegionalTimeSettings regionalSettings() const = 0;
};
