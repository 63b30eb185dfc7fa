// SPDX-License-Identifier: MIT
#include "settings/IniInteger.h"
#include "timer/StrToInt.h"

#include "tests/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

constexpr qint32 Min = std::numeric_limits<qint32>::min();
constexpr qint32 Max = std::numeric_limits<qint32>::max();
constexpr std::nullopt_t none = std::nullopt;

// The minutes rule and the settings file's integer rule scan decimal digits
// alike; they differ in what they take around them (the file's leading
// spaces and hexadecimal), which one table shows side by side.
TEST(IntegerText, MinutesAndSettingsRulesOverOneTable)
{
    struct Row
    {
        const char* text;
        std::optional<qint32> minutes;
        std::optional<qint32> settings;
    } const rows[] = {
        // Decimal and its range: the same scan for both.
        {"0", 0, 0},
        {"45", 45, 45},
        {"+45", 45, 45},
        {"-5", -5, -5},
        {"-0", 0, 0},
        {"0045", 45, 45},
        {"   45", none, 45},
        {"  -45", none, -45},
        {"2147483647", Max, Max},
        {"2147483648", none, none},
        {"+2147483648", none, none},
        {"-2147483648", Min, Min},
        {"-2147483649", none, none},
        {"99999999999999999999", none, none},
        // Hexadecimal, with every prefix and both digit cases: the file's only.
        {"$2D", none, 45},
        {"$2d", none, 45},
        {"x2D", none, 45},
        {"X2d", none, 45},
        {"0x2D", none, 45},
        {"0X2d", none, 45},
        {"+$2D", none, 45},
        {"-$2D", none, -45},
        {"-0x1", none, -1},
        {"$FFFFFFFF", none, -1},
        {"-$FFFFFFFF", none, 1},
        {"$7FFFFFFF", none, Max},
        {"$80000000", none, Min},
        {"-$80000000", none, Min},
        {"$000000001", none, 1},
        {"$100000000", none, none},
        {"$1FFFFFFFF", none, none},
        // Not an integer for either.
        {"", none, none},
        {"   ", none, none},
        {"abc", none, none},
        {"45 min", none, none},
        {"45 ", none, none},
        {"4.5", none, none},
        {"1e3", none, none},
        {"\t45", none, none},
        {"- 5", none, none},
        {"+-5", none, none},
        {"--5", none, none},
        {"+", none, none},
        {"-", none, none},
        {"$", none, none},
        {"x", none, none},
        {"0x", none, none},
        {"-0x", none, none},
        {"$-5", none, none},
        {"0x-5", none, none},
        {"$2G", none, none},
        {"$ 2", none, none},
        {"0$2", none, none},
        {"00x2", none, none},
        // Texts of the minutes field.
        {"9999", 9999, 9999},
        {"000000000000000000012", 12, 12},
        {"+-1", none, none},
        {"1 30", none, none},
        {"7   ", none, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(StrToInt(QString::fromLatin1(row.text)), row.minutes);
        EXPECT_EQ(ParseIniInteger(QByteArray(row.text)), row.settings);
    }
}

TEST(IntegerText, NulAfterDigitsIsNotAnInteger)
{
    EXPECT_EQ(ParseIniInteger(QByteArray("45\0", 3)), std::nullopt);
    EXPECT_EQ(StrToInt(QString::fromLatin1("45\0", 3)), std::nullopt);
}

} // namespace
