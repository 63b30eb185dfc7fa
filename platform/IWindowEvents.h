// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeGeometry.h"
#include "widgets/IWindowSystem.h"

#include <functional>

class QWindow;

// How the program's top-level window hears about itself from the window
// system. Left alone, it hears of every property write of its own (the title
// and the icon name, each second) and of the window manager's answers to
// them; it needs only the few that tell it is minimised, restored or framed.
// It also answers the windows' own questions of the window system.
class IWindowEvents : public IWindowSystem
{
public:
    // Takes a shown (or iconic) top-level window into care; called again
    // after each show it keeps the same care.
    virtual void quietTopLevel(QWindow* window) = 0;

    // What the window manager does to that window's frame without telling
    // the window: its interactive moves report only where they end, and
    // nothing at all when they end where they began. `moved` runs when the
    // frame's position changes, and when a keyboard move of the window
    // manager's ends, wherever; `grabbed` when the window manager takes the
    // keyboard from the window (true), as it does for such a move, and when
    // the window has it back (false).
    virtual void watchFrame(std::function<void()> moved, std::function<void(bool)> grabbed) = 0;

    // Whether the window manager holds that window minimised, from what it
    // writes on the window (WM_STATE, _NET_WM_STATE_HIDDEN, its unmapping),
    // whichever comes first: some keep a minimised window mapped and tell
    // Qt nothing. `changed` runs with each new state.
    virtual void watchMinimised(std::function<void(bool)> changed) = 0;

    // Brings the window back to the user: un-minimised, raised and active,
    // by the requests the window manager honours from a taskbar. False
    // where the window system has no such way; Qt's own raise and
    // activation are then all there is.
    virtual bool bringBack(QWindow* window) = 0;

    // Qt's platform window answers these on whatever platform it runs
    // (offscreen in tests too), so the service and its fake share them.
    std::optional<QRect> nativeGeometry(const QWidget* window) const override
    {
        return NativeGeometry::Of(window);
    }
    QMargins nativeFrameMargins(const QWidget* window) const override
    {
        return NativeGeometry::FrameMarginsOf(window);
    }
    void setNativeGeometry(QWidget* window, const QRect& geometry) override
    {
        NativeGeometry::Set(window, geometry);
    }
    std::optional<QRect> screenGeometry(const QScreen* screen) const override
    {
        return NativeGeometry::OfScreen(screen);
    }
    QRect screenWorkArea(const QScreen* screen) const override
    {
        return NativeGeometry::WorkAreaOf(screen);
    }
};
