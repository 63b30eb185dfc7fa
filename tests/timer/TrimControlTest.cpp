// SPDX-License-Identifier: MIT
#include "timer/StrToInt.h"

#include "tests/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The blank inside "1 30" survives while the tab, line breaks and code 1 around it go; a text of
// blanks alone ends up empty.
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
