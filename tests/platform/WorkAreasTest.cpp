// SPDX-License-Identifier: MIT
#include "platform/X11WorkAreas.h"

#include <gtest/gtest.h>

namespace {

using X11WorkAreas::Strut;

// 2600 x 900 split into two monitors side by side.
const QSize Screen(2600, 900);
const QRect Left(0, 0, 1300, 900);
const QRect Right(1300, 0, 1300, 900);

Strut partial(QList<quint32> values)
{
    return *X11WorkAreas::StrutFrom(values, Screen);
}

// Panels on the left monitor: 30 px on top, 40 px at its left below that;
// 25 px at the bottom of the right one.
const Strut TopOfLeft = partial({0, 0, 30, 0, 0, 0, 0, 0, 0, 1299, 0, 0});
const Strut LeftOfLeft = partial({40, 0, 0, 0, 30, 899, 0, 0, 0, 0, 0, 0});
const Strut BottomOfRight = partial({0, 0, 0, 25, 0, 0, 0, 0, 0, 0, 1300, 2599});

struct Row
{
    const char* what;
    QList<Strut> struts;
    QRect left;
    QRect right;
};

TEST(WorkAreasFromStruts, EachMonitorLosesOnlyThePanelsOnIt)
{
    const Row rows[] = {
        {"no panels", {}, Left, Right},
        {"a panel on each",
         {TopOfLeft, LeftOfLeft, BottomOfRight},
         QRect(40, 30, 1260, 870),
         QRect(1300, 0, 1300, 875)},
        {"a full-width strut without its ranges takes both tops",
         {*X11WorkAreas::StrutFrom({0, 0, 30, 0}, Screen)},
         QRect(0, 30, 1300, 870),
         QRect(1300, 30, 1300, 870)},
        // Struts count from the screen's edge: 40 px at the right monitor's
        // left is a left strut of 1340 that covers the whole left monitor.
        {"a panel at the inner edge, on the right monitor",
         {partial({1340, 0, 0, 0, 0, 899, 0, 0, 0, 0, 0, 0})},
         Left,
         QRect(1340, 0, 1260, 900)},
        {"a panel at the inner edge, on the left monitor",
         {partial({0, 1350, 0, 0, 0, 0, 0, 899, 0, 0, 0, 0})},
         QRect(0, 0, 1250, 900),
         Right},
        {"a short top panel on part of the right monitor",
         {partial({0, 0, 24, 0, 0, 0, 0, 0, 1400, 1799, 0, 0})},
         Left,
         QRect(1300, 24, 1300, 876)},
        {"a panel whose range ends at the monitor's first pixel",
         {partial({0, 0, 24, 0, 0, 0, 0, 0, 1000, 1300, 0, 0})},
         QRect(0, 24, 1300, 876),
         QRect(1300, 24, 1300, 876)},
        {"two panels on one edge: the deeper counts",
         {TopOfLeft, partial({0, 0, 50, 0, 0, 0, 0, 0, 200, 400, 0, 0})},
         QRect(0, 50, 1300, 850),
         Right},
        {"a range that ends before it starts reserves nothing",
         {partial({0, 0, 30, 0, 0, 0, 0, 0, 1299, 0, 0, 0})},
         Left,
         Right},
        {"a strut deeper than the screen takes no monitor whole",
         {partial({0xffffffff, 0, 0, 0, 0, 899, 0, 0, 0, 0, 0, 0})},
         Left,
         Right},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(X11WorkAreas::FromStruts(Left, Screen, row.struts), row.left) << row.what;
        EXPECT_EQ(X11WorkAreas::FromStruts(Right, Screen, row.struts), row.right) << row.what;
    }
}

TEST(WorkAreasFromStruts, MonitorsOfDifferentHeightsCountFromTheScreensBottom)
{
    // The right monitor is 800 high on a 1000-high screen: its 25-pixel
    // bottom panel reserves 225 from the screen's bottom.
    const QSize screen(2600, 1000);
    const QRect tall(0, 0, 1300, 1000);
    const QRect shorter(1300, 0, 1300, 800);
    const Strut panel = *X11WorkAreas::StrutFrom(
        QList<quint32>{0, 0, 0, 225, 0, 0, 0, 0, 0, 0, 1300, 2599}, screen);
    EXPECT_EQ(X11WorkAreas::FromStruts(tall, screen, {panel}), tall);
    EXPECT_EQ(X11WorkAreas::FromStruts(shorter, screen, {panel}), QRect(1300, 0, 1300, 775));
}

TEST(WorkAreasFromStruts, StrutValues)
{
    const std::optional<Strut> whole = X11WorkAreas::StrutFrom({1, 2, 3, 4}, Screen);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->leftEndY, 899);
    EXPECT_EQ(whole->topEndX, 2599);
    EXPECT_EQ(whole->bottom, 4);
    EXPECT_FALSE(X11WorkAreas::StrutFrom({1, 2, 3}, Screen));
    EXPECT_FALSE(X11WorkAreas::StrutFrom({}, Screen));
    EXPECT_EQ(partial({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0xffffffff}).bottomEndX, 0xffffffff);
}

TEST(WorkAreasOfTheWindowManager, EachMonitorTakesTheOneOnIt)
{
    const QList<quint32> both = {40, 30, 1260, 870, 1300, 0, 1300, 875};
    EXPECT_EQ(X11WorkAreas::FromMonitorWorkAreas(Left, both), QRect(40, 30, 1260, 870));
    EXPECT_EQ(X11WorkAreas::FromMonitorWorkAreas(Right, both), QRect(1300, 0, 1300, 875));
    const QList<quint32> reversed = {1300, 0, 1300, 875, 40, 30, 1260, 870};
    EXPECT_EQ(X11WorkAreas::FromMonitorWorkAreas(Left, reversed), QRect(40, 30, 1260, 870));
    // One monitor listed, and a rest of fewer than four values.
    EXPECT_EQ(X11WorkAreas::FromMonitorWorkAreas(Right, {40, 30, 1260, 870, 1300, 0}), QRect());
    EXPECT_EQ(X11WorkAreas::FromMonitorWorkAreas(Left, {}), QRect());
    // An area reaching beyond its monitor is cut to it.
    EXPECT_EQ(X11WorkAreas::FromMonitorWorkAreas(Left, {0, 30, 2600, 870}),
              QRect(0, 30, 1300, 870));
}

} // namespace
