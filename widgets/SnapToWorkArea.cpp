// SPDX-License-Identifier: MIT
#include "widgets/SnapToWorkArea.h"

#include <cstdlib>

namespace {

// 64-bit, since a saved position may lie anywhere in the 32-bit range.
qint64 snapAxis(qint64 start, qint64 length, qint64 areaStart, qint64 areaLength, qint64 distance)
{
    // The near edge is tested first and wins when both are in reach: in an area from 0 to 100,
    // length 95 at 4 with distance 10 goes to 0.
    if (std::llabs(start - areaStart) <= distance)
        return areaStart;
    const qint64 areaEnd = areaStart + areaLength;
    // For an area ending at 1000, length 100 at 895 ends 5 short and moves to 900.
    if (std::llabs(start + length - areaEnd) <= distance)
        return areaEnd - length;
    return start;
}

} // namespace

QPoint SnapToWorkArea(const QRect& frame, const QRect& workArea, int distance)
{
    if (workArea.isEmpty() || distance < 0)
        return frame.topLeft();
    const qint64 x = snapAxis(frame.x(), frame.width(), workArea.x(), workArea.width(), distance);
    const qint64 y = snapAxis(frame.y(), frame.height(), workArea.y(), workArea.height(), distance);
    return QPoint(int(x), int(y));
}
