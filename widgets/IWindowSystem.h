// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QScreen;
class QWidget;

// What a window needs of the window system beyond Qt's own calls. The
// program hands in its platform's service; a test hands in a fake.
class IWindowSystem
{
public:
    virtual ~IWindowSystem() = default;
    // Whether a mouse button is held, also while a window manager's drag
    // grabs the pointer and no button event reaches the program.
    virtual bool pointerButtonDown(const QWidget* window) = 0;
    // Sends out what Qt has queued: a change of the icon name alone waits
    // until something else flushes the connection.
    virtual void flush() = 0;
    // Qt wrote a new title: both title properties go out now, so that no
    // reader of either sees the one before.
    virtual void titleWritten() = 0;
    // The border the window manager draws around a top-level window (title
    // bar included), in the screen's own pixels. Before the window is mapped
    // the window manager is asked for it and waited for a moment; nothing
    // where it cannot tell.
    virtual std::optional<QMargins> frameExtents(const QWidget* window) = 0;
    // Whether the window system puts a frame where it is asked and tells
    // where it is (X11). Elsewhere a window's place on the screen is not
    // known, whatever Qt reports (0,0 less its own decoration on Wayland).
    virtual bool placesFrames() const = 0;
    // The work area of the monitor at `monitor` (in the screen's own
    // pixels): the monitor less the panels on it. An empty rectangle where
    // the window system cannot tell.
    virtual QRect workArea(const QRect& monitor) = 0;

    // Places in the screen's own (device) pixels, which Qt's units cannot
    // all name at a scale factor of 1.5 or 2; nothing before the window (or
    // the screen) is known to the window system.
    //
    // The client area as Qt holds it: where it was last asked to go (for a
    // window placed by its frame, the frame's top-left) until the window
    // system tells where it went.
    virtual std::optional<QRect> nativeGeometry(const QWidget* window) const = 0;
    // The frame's border as Qt last learnt it; none before the window is made.
    virtual QMargins nativeFrameMargins(const QWidget* window) const = 0;
    // Asks for a geometry in the same terms; Qt keeps it as the window's.
    virtual void setNativeGeometry(QWidget* window, const QRect& geometry) = 0;
    // A screen's whole area and its work area (on one monitor, the screen
    // less the panels' struts).
    virtual std::optional<QRect> screenGeometry(const QScreen* screen) const = 0;
    virtual QRect screenWorkArea(const QScreen* screen) const = 0;
};
