#pragma once

#include "platform/ITimeLocale.h"

// The time settings of the user's locale (LC_TIME and friends).
class SystemTimeLocale : public ITimeLocale
{
public:
    RegionalTimeSettings read() const override;
};
