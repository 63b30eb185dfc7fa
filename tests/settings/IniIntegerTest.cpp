/*
 * Checks the conversion of settings text to a 32-bit integer against a table of texts and results.
 * Each row runs as a test of its own, and nullopt stands for a text that is refused, not clamped
 * or read in part. A text with a NUL inside has its own test, since the table's C strings would
 * end there.
 */
#include "settings/IniInteger.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

namespace {

struct IntegerCase
{
    const char* text;
    std::optional<qint32> expected;
};

constexpr qint32 Min = std::numeric_limits<qint32>::min();
constexpr qint32 Max = std::numeric_limits<qint32>::max();

// Hex digits give a 32-bit pattern, so $FFFFFFFF is -1 and its negation 1, while -$80000000 wraps
// back to Min. The value sets the limit, not the number of digits: $000000001 passes, $100000000
// does not. Leading spaces are skipped; a tab or a trailing space is refused.
const IntegerCase integerCases[] = {
    // Decimal and its range.
    {"0", 0},
    {"45", 45},
    {"+45", 45},
    {"-5", -5},
    {"-0", 0},
    {"0045", 45},
    {"   45", 45},
    {"  -45", -45},
    {"2147483647", Max},
    {"2147483648", std::nullopt},
    {"+2147483648", std::nullopt},
    {"-2147483648", Min},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    // Every hex prefix, both digit cases.
    {"$2D", 45},
    {"$2d", 45},
    {"x2D", 45},
    {"X2d", 45},
    {"0x2D", 45},
    {"0X2d", 45},
    {"+$2D", 45},
    {"-$2D", -45},
    {"-0x1", -1},
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"$7FFFFFFF", Max},
    {"$80000000", Min},
    {"-$80000000", Min},
    {"$000000001", 1},
    {"$100000000", std::nullopt},
    {"$1FFFFFFFF", std::nullopt},
    // Not an integer.
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"45 min", std::nullopt},
    {"45 ", std::nullopt},
    {"4.5", std::nullopt},
    {"1e3", std::nullopt},
    {"\t45", std::nullopt},
    {"- 5", std::nullopt},
    {"+-5", std::nullopt},
    {"--5", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"-0x", std::nullopt},
    {"$-5", std::nullopt},
    {"0x-5", std::nullopt},
    {"$2G", std::nullopt},
    {"$ 2", std::nullopt},
    {"0$2", std::nullopt},
    {"00x2", std::nullopt},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of IntegerCase;
// without it a failure shows the row as raw bytes.
void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(IniIntegerTest, Converts)
{
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ParseIniInteger(QByteArray(c.text)), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, IniIntegerTest, ::testing::ValuesIn(integerCases));

TEST(IniIntegerBytesTest, NulAfterDigitsIsNotAnInteger)
{
    // The explicit length keeps the NUL; without it the array would hold just 45, which converts.
    EXPECT_EQ(ParseIniInteger(QByteArray("45\0", 3)), std::nullopt);
}

} // namespace
