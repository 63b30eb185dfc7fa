// SPDX-License-Identifier: MIT
#include "timer/DisplayText.h"

#include "tests/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks DisplayText against a table of second counts: minutes and seconds take at least two
// digits, minutes never roll over into hours, so 9999 gives 166:39 (166 * 60 + 39), and negative
// counts show as 00:00.
struct Row
{
    qint32 count;
    const char* display;
};

TEST(DisplayText, WritesMinutesAndSecondsWithAtLeastTwoDigits)
{
    const Row rows[] = {
        {1800, "30:00"},
        {605, "10:05"},
        {59, "00:59"},
        {0, "00:00"},
        {-1, "00:00"},
        {-61, "00:00"},
        {std::numeric_limits<qint32>::min(), "00:00"},
        {9, "00:09"},
        {60, "01:00"},
        {599, "09:59"},
        {6000, "100:00"},
        {9999, "166:39"},
        {599940, "9999:00"},
        {2147483647, "35791394:07"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DisplayText(row.count), QString::fromLatin1(row.display)) << row.count;
}

} // namespace
