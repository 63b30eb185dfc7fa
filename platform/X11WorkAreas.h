// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>

// Each monitor's work area on X11: the monitor less the panels on it. The
// window manager's _NET_WORKAREA is one rectangle for the whole screen, which
// on several monitors is the work area of none of them.
namespace X11WorkAreas {

// What a panel reserves along the screen's edges (_NET_WM_STRUT_PARTIAL):
// each strip's depth from the screen's own edge, not the monitor's, and
// where along that edge it starts and ends, both included.
struct Strut
{
    qint64 left = 0, right = 0, top = 0, bottom = 0;
    qint64 leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    qint64 topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// A strut from a property's values: the 12 of _NET_WM_STRUT_PARTIAL, or the
// 4 of _NET_WM_STRUT, whose strips run along the whole edge.
std::optional<Strut> StrutFrom(const QList<quint32>& values, const QSize& screen);

// The monitor less each panel's strip that reaches into it from one of its
// sides. A strip that would take the monitor's whole width or height is a
// panel's on a monitor beyond it, and leaves this one alone.
QRect FromStruts(const QRect& monitor, const QSize& screen, const QList<Strut>& struts);

// Of the window manager's own per-monitor work areas (_GTK_WORKAREAS_D<n>:
// x, y, width, height each), the one on this monitor, or an empty rectangle.
QRect FromMonitorWorkAreas(const QRect& monitor, const QList<quint32>& values);

// Asks the X server: the window manager's per-monitor work areas where it
// says it publishes them (_GTK_WORKAREAS in _NET_SUPPORTED), else the struts
// of the dock windows it lists. An empty
// rectangle off X11 or without a window manager that lists its windows.
QRect Of(const QRect& monitor);

} // namespace X11WorkAreas
