#pragma once

#include "timer/RegionalTimeSettings.h"

// The user's regional time settings, read anew on each call.
class ITimeLocale
{
public:
    virtual ~ITimeLocale() = default;
    virtual RegionalTimeSettings read() const = 0;
};
