// SPDX-License-Identifier: MIT
#include "widgets/SnapToWorkArea.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks where SnapToWorkArea() puts a window frame, given the frame, a work area and a snapping
// distance. A table of rows runs at distance 10 and covers each edge just within and just past the
// limit, corners, oversized frames, far-off positions and areas that don't start at the origin; a
// second test varies the distance. Only the resulting top-left point is compared. This printer
// stands outside the unnamed namespace because googletest finds it through QPoint's own, global
// namespace, and failures then show coordinates.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

namespace {

// The main window's frame under openbox: 230 x 144 inside a 1-pixel border
// and a 20-pixel title bar.
constexpr int W = 232;
// 144 + 20 + 1: the height counts one border row besides the title bar, while the width counts the
// border on both sides.
constexpr int H = 165;

// Edges in the rows are position plus size, so the right edge is 1024, not the 1023 that
// QRect::right() gives. A frame touches it at x = 1024 - 232 = 792.
const QRect Screen(0, 0, 1024, 768);
// A 30-pixel panel on top, at the left of a second screen's worth of offset.
const QRect BelowPanel(0, 30, 1024, 708);
// Its left edge, 1024, is also the first screen's right edge; its own right edge is 1024 + 1280 =
// 2304.
const QRect SecondScreen(1024, 0, 1280, 1024);

struct Row
{
    const char* what;
    QRect frame;
    QRect area;
    // The frame's top-left corner after the call; a snap to the right or bottom edge shows up here
    // as area edge minus frame size.
    QPoint expected;
};

TEST(SnapToWorkArea, PutsEachEdgeWithinTenPixelsOnTheWorkAreasEdge)
{
    // The limit is inclusive: a frame at x = 782 ends at 1014, 10 short of 1024, and moves to 792,
    // while one at 781 stays. When left and right are both close, left wins: x = -3 with width
    // 1030 ends at 1027 and goes to 0, not -6. Like edges are compared with like: x = 1029 is 5
    // from the area's right edge, yet stays. An empty area moves nothing.
    const Row rows[] = {
        {"well inside", {100, 100, W, H}, Screen, {100, 100}},
        {"the end-to-end move", {6, 7, W, H}, Screen, {0, 0}},
        {"on the edges already", {0, 0, W, H}, Screen, {0, 0}},

        {"left 10 inside", {10, 100, W, H}, Screen, {0, 100}},
        {"left 11 inside", {11, 100, W, H}, Screen, {11, 100}},
        {"left 10 outside", {-10, 100, W, H}, Screen, {0, 100}},
        {"left 11 outside", {-11, 100, W, H}, Screen, {-11, 100}},
        {"top 10 inside", {100, 10, W, H}, Screen, {100, 0}},
        {"top 11 inside", {100, 11, W, H}, Screen, {100, 11}},
        {"top 10 outside", {100, -10, W, H}, Screen, {100, 0}},
        {"top 11 outside", {100, -11, W, H}, Screen, {100, -11}},
        {"right 10 inside", {1024 - W - 10, 100, W, H}, Screen, {1024 - W, 100}},
        {"right 11 inside", {1024 - W - 11, 100, W, H}, Screen, {1024 - W - 11, 100}},
        {"right 10 outside", {1024 - W + 10, 100, W, H}, Screen, {1024 - W, 100}},
        {"right 11 outside", {1024 - W + 11, 100, W, H}, Screen, {1024 - W + 11, 100}},
        {"right on the edge", {1024 - W, 100, W, H}, Screen, {1024 - W, 100}},
        {"bottom 10 inside", {100, 768 - H - 10, W, H}, Screen, {100, 768 - H}},
        {"bottom 11 inside", {100, 768 - H - 11, W, H}, Screen, {100, 768 - H - 11}},
        {"bottom 10 outside", {100, 768 - H + 10, W, H}, Screen, {100, 768 - H}},
        {"bottom 11 outside", {100, 768 - H + 11, W, H}, Screen, {100, 768 - H + 11}},

        {"top-left corner", {-4, 9, W, H}, Screen, {0, 0}},
        {"top-right corner", {1024 - W + 3, -2, W, H}, Screen, {1024 - W, 0}},
        {"bottom-left corner", {5, 768 - H + 6, W, H}, Screen, {0, 768 - H}},
        {"bottom-right corner", {1024 - W - 7, 768 - H - 1, W, H}, Screen, {1024 - W, 768 - H}},
        {"one edge close, the other far", {3, 300, W, H}, Screen, {0, 300}},

        {"wider and higher than the area, left and top win", {-3, 8, 1030, 775}, Screen, {0, 0}},
        {"larger than the area, right and bottom close",
         {-80, -40, 1100, 800},
         Screen,
         {1024 - 1100, 768 - 800}},
        {"larger than the area, no edge close", {-40, -20, 1100, 800}, Screen, {-40, -20}},

        {"off the screen below", {367, 2000, W, H}, Screen, {367, 2000}},
        {"off the screen far away", {-30000, -30000, W, H}, Screen, {-30000, -30000}},
        {"just beyond the far edge", {1024 + 5, 100, W, H}, Screen, {1024 + 5, 100}},
        {"near the 32-bit end", {2147483000, 0, W, H}, Screen, {2147483000, 0}},

        {"under a panel", {6, 37, W, H}, BelowPanel, {0, 30}},
        {"the screen's edge under a panel is not the area's", {6, 7, W, H}, BelowPanel, {0, 7}},
        {"above the panel's edge", {6, 22, W, H}, BelowPanel, {0, 30}},
        {"bottom of the area", {500, 738 - H + 4, W, H}, BelowPanel, {500, 738 - H}},

        {"second screen, its left and top", {1030, 5, W, H}, SecondScreen, {1024, 0}},
        {"second screen, its right and bottom",
         {2304 - W - 3, 1024 - H + 2, W, H},
         SecondScreen,
         {2304 - W, 1024 - H}},
        {"first screen's right edge is not the second's left",
         {1024 - W - 5, 100, W, H},
         SecondScreen,
         {1024 - W - 5, 100}},

        {"no work area", {6, 7, W, H}, QRect(), {6, 7}},
    };
    // EXPECT lets the remaining rows run after a failure, and row.what names the one that failed.
    for (const Row& row : rows)
        EXPECT_EQ(SnapToWorkArea(row.frame, row.area, 10), row.expected) << row.what;
}

TEST(SnapToWorkArea, DistanceIsTheGivenOne)
{
    // At distance 0 a frame off the edges stays put, even one only 3 or 4 pixels away.
    EXPECT_EQ(SnapToWorkArea({3, 4, W, H}, Screen, 0), QPoint(3, 4));
    EXPECT_EQ(SnapToWorkArea({0, 4, W, H}, Screen, 0), QPoint(0, 4));
    // 20 is exactly the distance, so both axes snap; at the table's distance of 10 this frame
    // would be too far in.
    EXPECT_EQ(SnapToWorkArea({20, 20, W, H}, Screen, 20), QPoint(0, 0));
}

} // namespace
