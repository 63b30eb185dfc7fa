// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IWindowEvents.h"

#include <QList>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <utility>

// Records each window handed over for quiet keeping and each one brought
// back, and counts the flushes and title writes it is told of.
class FakeWindowEvents : public IWindowEvents
{
public:
    void quietTopLevel(QWindow* window) override { windows << window; }
    bool pointerButtonDown(const QWidget*) override { return false; }
    void flush() override { ++flushes; }
    void titleWritten() override { ++titleWrites; }
    std::optional<QMargins> frameExtents(const QWidget*) override { return extents; }
    bool placesFrames() const override { return framesPlaced; }
    // Cannot tell: Qt's own work area stands.
    QRect workArea(const QRect&) override { return {}; }
    void watchFrame(std::function<void()> movedHandler,
                    std::function<void(bool)> grabbedHandler) override
    {
        moved = std::move(movedHandler);
        grabbed = std::move(grabbedHandler);
    }
    void watchMinimised(std::function<void(bool)> changedHandler) override
    {
        minimisedChanged = std::move(changedHandler);
    }
    // Leaves Qt's raise and activation to do what they can, as off X11.
    bool bringBack(QWindow* window) override
    {
        broughtBack << window;
        return false;
    }
    QList<QPointer<QWindow>> windows;
    QList<QPointer<QWindow>> broughtBack;
    int flushes = 0;
    int titleWrites = 0;
    // The window manager's border, as it would answer; none by default.
    std::optional<QMargins> extents;
    // As the X11 service answers; false stands for a window system without
    // positions.
    bool framesPlaced = true;
    // What the program asked to hear; a test calls them as the window
    // manager would.
    std::function<void()> moved;
    std::function<void(bool)> grabbed;
    std::function<void(bool)> minimisedChanged;
};
