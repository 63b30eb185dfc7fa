// SPDX-License-Identifier: MIT
#include "timer/RegionalTimeSettings.h"

#include <QLocale>

namespace {

bool isPatternLetter(QChar c)
{
    return c.isLetter();
}

} // namespace

RegionalTimeSettings RegionalTimeSettings::fromLocale(const QLocale& locale)
{
    return fromPattern(locale.timeFormat(QLocale::LongFormat), locale.amText(), locale.pmText());
}

RegionalTimeSettings RegionalTimeSettings::fromPattern(const QString& pattern, const QString& am,
                                                       const QString& pm)
{
    RegionalTimeSettings s;
    if (!am.isEmpty())
        s.amDesignator = am;
    if (!pm.isEmpty())
        s.pmDesignator = pm;

    // Walk the pattern outside quoted literals to find the hour, the
    // separator after it and any am/pm marker.
    int hourPos = -1;
    int hourDigits = 0;
    bool twelveHour = false;
    int markerPos = -1;
    bool separatorFound = false;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if ((c == QLatin1Char('h') || c == QLatin1Char('H')) && hourPos < 0) {
            hourPos = i;
            twelveHour = c == QLatin1Char('h');
            while (i < pattern.size() && pattern.at(i) == c) {
                ++hourDigits;
                ++i;
            }
            // The separator is whatever stands between the hour and the minutes.
            int j = i;
            QString sep;
            while (j < pattern.size() && pattern.at(j) != QLatin1Char('m') &&
                   !isPatternLetter(pattern.at(j))) {
                if (pattern.at(j) != QLatin1Char('\''))
                    sep += pattern.at(j);
                ++j;
            }
            if (j < pattern.size() && pattern.at(j) == QLatin1Char('m') && sep.size() == 1) {
                s.timeSeparator = sep.at(0);
                separatorFound = true;
            }
            --i;
            continue;
        }
        if ((c == QLatin1Char('a') || c == QLatin1Char('A')) && markerPos < 0)
            markerPos = i;
    }
    if (!separatorFound)
        s.timeSeparator = QLatin1Char(':');
    if (hourPos < 0)
        return s; // nothing readable: the defaults stand, with the locale's designators
    s.hourLeadingZero = hourDigits >= 2 ? 1 : 0;
    // Qt writes "h" as a 12-hour value only when an am/pm marker is present.
    s.clockType = (twelveHour && markerPos >= 0) ? 0 : 1;
    s.designatorPosition = (markerPos >= 0 && markerPos < hourPos) ? 1 : 0;
    return s;
}
