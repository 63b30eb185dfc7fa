// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IWindowEvents.h"

#include <QList>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <utility>

// Records each window handed over for quiet keeping, and counts the flushes
// and title writes it is told of.
class FakeWindowEvents : public IWindowEvents
{
public:
    void quietTopLevel(QWindow* window) override { windows << window; }
    bool pointerButtonDown(const QWidget*) override { return false; }
    void flush() override { ++flushes; }
    void titleWritten() override { ++titleWrites; }
    std::optional<QMargins> frameExtents(const QWidget*) override
    {
        ++frameExtentAsks;
        return extents;
    }
    QRect workArea(const QRect& monitor) override
    {
        workAreasAsked << monitor;
        return workAreaOf ? workAreaOf(monitor) : QRect();
    }
    void watchFrame(std::function<void()> movedHandler,
                    std::function<void(bool)> grabbedHandler) override
    {
        moved = std::move(movedHandler);
        grabbed = std::move(grabbedHandler);
    }
    QList<QPointer<QWindow>> windows;
    int flushes = 0;
    int titleWrites = 0;
    // The window manager's border, as it would answer; none by default.
    std::optional<QMargins> extents;
    int frameExtentAsks = 0;
    // What the program asked to hear; a test calls them as the window
    // manager would.
    std::function<void()> moved;
    std::function<void(bool)> grabbed;
    // The monitors' work areas the window system tells, and the monitors
    // asked about.
    std::function<QRect(const QRect&)> workAreaOf;
    QList<QRect> workAreasAsked;
};
