/*
 * Checks two text helpers against fixed results: one parses a text to an optional qint32, the
 * other cuts characters up to code 32 from its ends. The parser gets the table's texts as they
 * stand, so padding such as "7   " gives no value. Callers that accept padded input have to trim
 * before they parse.
 */
#include "timer/StrToInt.h"

#include "tests/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToInt, AcceptsOnlySignedDecimalInRange)
{
    // Zeros in front don't use up the range, so the long text ending in 12 gives 12, while
    // 2147483648 gives nothing instead of wrapping.
    struct Row
    {
        const char* text;
        std::optional<qint32> value;
    } const rows[] = {
        {"0", 0},
        {"45", 45},
        {"0045", 45},
        {"+45", 45},
        {"-5", -5},
        {"9999", 9999},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"000000000000000000012", 12},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1 30", std::nullopt},
        {"7   ", std::nullopt},
        {"$2D", std::nullopt},
        {"0x2D", std::nullopt},
        {"4.5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StrToInt(QString::fromLatin1(row.text)), row.value) << row.text;
}

TEST(TrimControl, RemovesCodesUpTo32FromBothEndsOnly)
{
    EXPECT_EQ(TrimControl(QStringLiteral("   7")), QStringLiteral("7"));
    EXPECT_EQ(TrimControl(QStringLiteral("7   ")), QStringLiteral("7"));
    EXPECT_EQ(TrimControl(QStringLiteral("\t\r\n 1 30\x01")), QStringLiteral("1 30"));
    EXPECT_EQ(TrimControl(QStringLiteral("    ")), QString());
    // A no-break space is above 32 and stays.
    EXPECT_EQ(TrimControl(QStringLiteral("\u00A05")), QStringLiteral("\u00A05"));
}

} // namespace
