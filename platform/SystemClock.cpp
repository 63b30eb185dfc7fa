// SPDX-License-Identifier: MIT
#include "platform/SystemClock.h"

#include <QLocale>

QTime SystemClock::currentTime() const
{
    return QTime::currentTime();
}

RegionalTimeSettings SystemClock::regionalSettings() const
{
    // Nothing is cached here: each call builds the settings from QLocale::system() anew.
    return RegionalTimeSettings::fromLocale(QLocale::system());
}
