// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>

// Where a window's frame goes when it comes to rest after a move: each edge
// within `distance` pixels (inside or outside) of the matching edge of the
// work area is put on that edge. Where both edges of one direction are that
// close (a window about as large as the area), the left or top edge wins.
// Returns the frame's new top-left; an empty work area changes nothing.
QPoint SnapToWorkArea(const QRect& frame, const QRect& workArea, int distance);
