#pragma once

#include "platform/IClock.h"

class SystemClock : public IClock
{
public:
    QTime currentTime() const override;
};
