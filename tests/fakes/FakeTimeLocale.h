/*
 * Hands back the regional time settings a test stores, unchanged.
 */
#pragma once

#include "platform/ITimeLocale.h"

class FakeTimeLocale : public ITimeLocale
{
public:
    RegionalTimeSettings read() const override { return settings; }
    RegionalTimeSettings settings;
};
