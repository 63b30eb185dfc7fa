// SPDX-License-Identifier: MIT
#pragma once

#include "timer/RegionalTimeSettings.h"

#include <QString>
#include <QTime>

// The long time text of the window caption: the time of day in the user's
// regional long time format.
QString LongTimeText(const QTime& time, const RegionalTimeSettings& settings);

// The clock text of Clock Mode: the pattern "h:nn A/P", with the regional
// time separator in place of ":".
QString ClockText(const QTime& time, const RegionalTimeSettings& settings);
