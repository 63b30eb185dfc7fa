#pragma once

#include <QTime>

// The local wall-clock time of day.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QTime currentTime() const = 0;
};
