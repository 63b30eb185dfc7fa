#include "platform/SystemClock.h"

QTime SystemClock::currentTime() const
{
    return QTime::currentTime();
}
