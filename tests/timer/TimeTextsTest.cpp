// SPDX-License-Identifier: MIT
#include "timer/TimeTexts.h"
#include "timer/RegionalTimeSettings.h"

#include <QLocale>

#include "tests/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Sets the designators alone; separator, clock type, leading zero and position keep their
// defaults, which give 2:05:09 with the designator behind it.
RegionalTimeSettings usSettings()
{
    RegionalTimeSettings s;
    s.amDesignator = QStringLiteral("AM");
    s.pmDesignator = QStringLiteral("PM");
    return s;
}

TEST(LongTimeText, FollowsTheRegionalSettings)
{
    RegionalTimeSettings us = usSettings();
    RegionalTimeSettings usFirst = us;
    usFirst.designatorPosition = 1;
    RegionalTimeSettings h24;
    h24.clockType = 1;
    h24.hourLeadingZero = 1;
    RegionalTimeSettings h24NoZero;
    h24NoZero.clockType = 1;
    RegionalTimeSettings twelveZero = us;
    twelveZero.hourLeadingZero = 1;
    RegionalTimeSettings dot = h24;
    dot.timeSeparator = QLatin1Char('.');
    RegionalTimeSettings nul = h24;
    // A null character as separator joins the parts without a gap: 8:01:02 becomes 080102.
    nul.timeSeparator = QChar(0);
    const RegionalTimeSettings defaults;

    struct Row
    {
        // The 12-hour texts map hour 0 to 12 AM, 12 to 12 PM and 14 to 2 PM. Minutes and seconds
        // keep two digits whatever the hour's leading zero setting.
        QTime time;
        // Refers to one of the locals above, so these must outlive the table.
        const RegionalTimeSettings& settings;
        const char* text;
    } const rows[] = {
        {{14, 5, 9}, us, "2:05:09 PM"},    {{14, 5, 9}, usFirst, "PM 2:05:09"},
        {{14, 5, 9}, h24, "14:05:09"},     {{14, 5, 9}, defaults, "2:05:09 pm"},
        {{0, 0, 0}, us, "12:00:00 AM"},    {{12, 0, 0}, us, "12:00:00 PM"},
        {{11, 59, 59}, us, "11:59:59 AM"}, {{9, 7, 3}, twelveZero, "09:07:03 AM"},
        {{9, 7, 3}, h24NoZero, "9:07:03"}, {{0, 0, 0}, h24, "00:00:00"},
        {{23, 59, 59}, dot, "23.59.59"},   {{8, 1, 2}, nul, "080102"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LongTimeText(row.time, row.settings), QString::fromLatin1(row.text)) << row.text;
}

TEST(ClockText, UsesTheSeparatorButNeverTheDesignators)
{
    RegionalTimeSettings colon = usSettings();
    colon.clockType = 1; // the clock text is 12-hour whatever the clock type
    // Keeps the default designators, yet still expects 12.30 P: the single letter follows from the
    // hour, not from the settings.
    RegionalTimeSettings dot;
    dot.timeSeparator = QLatin1Char('.');
    struct Row
    {
        // Seconds are cut, not rounded: 11:59:59 stays 11:59 A rather than moving to 12:00 P.
        QTime time;
        const RegionalTimeSettings& settings;
        const char* text;
    } const rows[] = {
        {{0, 5}, colon, "12:05 A"},       {{9, 7}, colon, "9:07 A"},
        {{12, 30}, colon, "12:30 P"},     {{13, 0}, colon, "1:00 P"},
        {{23, 59}, colon, "11:59 P"},     {{12, 30}, dot, "12.30 P"},
        {{11, 59, 59}, colon, "11:59 A"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ClockText(row.time, row.settings), QString::fromLatin1(row.text)) << row.text;
}

TEST(RegionalTimeSettings, DerivedFromTheLocalesLongTimeFormat)
{
    struct Row
    {
        // The hour letters carry two settings: H means 24-hour and h 12-hour, and a doubled letter
        // asks for the leading zero. AP or ap before the hour gives position 1.
        const char* pattern;
        const char* am;
        const char* pm;
        // Falls back to a colon when the text between hour and minute is longer than one
        // character, as with ' h ', or when the pattern is empty.
        QChar separator;
        int leadingZero;
        int clockType;
        int position;
        // An empty designator is replaced by the default, so "" comes out as "am"; a given one
        // such as "vorm." is kept.
        const char* amOut;
    } const rows[] = {
        {"h:mm:ss AP t", "AM", "PM", u':', 0, 0, 0, "AM"},
        {"HH:mm:ss t", "AM", "PM", u':', 1, 1, 0, "AM"},
        {"H.mm.ss", "", "", u'.', 0, 1, 0, "am"},
        {"AP h:mm:ss", "AM", "PM", u':', 0, 0, 1, "AM"},
        {"ap hh:mm:ss", "vorm.", "nachm.", u':', 1, 0, 1, "vorm."},
        {"HH' h 'mm' min 'ss' s 't", "AM", "PM", u':', 1, 1, 0, "AM"}, // no one-character separator
        {"", "", "", u':', 0, 0, 0, "am"},
    };
    for (const auto& row : rows) {
        const RegionalTimeSettings s = RegionalTimeSettings::fromPattern(
            QString::fromUtf8(row.pattern), QString::fromUtf8(row.am), QString::fromUtf8(row.pm));
        EXPECT_EQ(s.timeSeparator, row.separator) << row.pattern;
        EXPECT_EQ(s.hourLeadingZero, row.leadingZero) << row.pattern;
        EXPECT_EQ(s.clockType, row.clockType) << row.pattern;
        EXPECT_EQ(s.designatorPosition, row.position) << row.pattern;
        EXPECT_EQ(s.amDesignator, QString::fromUtf8(row.amOut)) << row.pattern;
    }
}

TEST(RegionalTimeSettings, RealLocalesGiveTheirUsualTexts)
{
    // An afternoon hour tells the two clock types apart (2 or 14), and the locales are named so
    // that the result doesn't depend on the machine's own settings.
    const QTime t(14, 5, 9);
    EXPECT_EQ(LongTimeText(t, RegionalTimeSettings::fromLocale(
                                  QLocale(QLocale::English, QLocale::UnitedStates))),
              QStringLiteral("2:05:09 PM"));
    EXPECT_EQ(LongTimeText(
                  t, RegionalTimeSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany))),
              QStringLiteral("14:05:09"));
}

} // namespace
