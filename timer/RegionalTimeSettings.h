// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QString>

class QLocale;

// The six regional values that make the long time format and the time
// separator. Each member starts at the value used when it cannot be read.
struct RegionalTimeSettings
{
    QChar timeSeparator = QLatin1Char(':');
    QString amDesignator = QStringLiteral("am");
    QString pmDesignator = QStringLiteral("pm");
    int hourLeadingZero = 0;    // 0: no leading zero; other: at least two digits
    int clockType = 0;          // 0: 12-hour clock with designator; other: 24-hour
    int designatorPosition = 0; // 0: designator after the time; other: before

    // Derives the values from a locale's long time format and its am/pm texts.
    static RegionalTimeSettings fromLocale(const QLocale& locale);
    // Same, from a time format pattern in QLocale's notation.
    static RegionalTimeSettings fromPattern(const QString& pattern, const QString& am,
                                            const QString& pm);

    bool operator==(const RegionalTimeSettings&) const = default;
};
