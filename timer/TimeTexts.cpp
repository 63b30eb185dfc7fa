// SPDX-License-Identifier: MIT
#include "timer/TimeTexts.h"

namespace {

// Builds the caption's long time and the clock text, both with the regional separator; only the
// long time follows the other settings. Twelve-hour readings pass through this helper: 0 gives 12,
// 12 stays and 15 gives 3.
int twelveHour(int hour)
{
    if (hour == 0)
        return 12;
    return hour > 12 ? hour - 12 : hour;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A separator with code 0 puts nothing.
QString separatorText(QChar separator)
{
    return separator.isNull() ? QString() : QString(separator);
}

} // namespace

QString LongTimeText(const QTime& time, const RegionalTimeSettings& settings)
{
    const bool twelve = settings.clockType == 0;
    const int hour = twelve ? twelveHour(time.hour()) : time.hour();
    const QString sep = separatorText(settings.timeSeparator);
    QString text = (settings.hourLeadingZero != 0 ? twoDigits(hour) : QString::number(hour)) + sep +
                   twoDigits(time.minute()) + sep + twoDigits(time.second());
    if (!twelve)
        return text;
    // Tests the 24-hour value, since the 12-hour one reads 12 at both midnight and noon.
    const QString& designator = time.hour() < 12 ? settings.amDesignator : settings.pmDesignator;
    if (settings.designatorPosition == 0)
        return text + QLatin1Char(' ') + designator;
    return designator + QLatin1Char(' ') + text;
}

QString ClockText(const QTime& time, const RegionalTimeSettings& settings)
{
    // With ":" as separator, 00:05 gives "12:05 A" and 15:07 gives "3:07 P".
    return QString::number(twelveHour(time.hour())) + separatorText(settings.timeSeparator) +
           twoDigits(time.minute()) + QLatin1Char(' ') + QLatin1Char(time.hour() < 12 ? 'A' : 'P');
}
