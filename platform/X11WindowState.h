// SPDX-License-Identifier: MIT
#pragma once

#include "platform/MinimisedState.h"

#include <cstdint>

struct xcb_connection_t;

// A connection of its own to the X server that hears every property change
// of one window, for window managers that minimise a window without
// unmapping it, which tells the window nothing else. Nobody waits on its
// socket: what it heard is read when asked (at each title write, which comes
// every second anyway), so the window's own title writes wake nobody.
class X11WindowState
{
public:
    // `display` is the name the program's own connection was opened with.
    X11WindowState(const char* display, std::uint32_t window);
    ~X11WindowState();
    X11WindowState(const X11WindowState&) = delete;
    X11WindowState& operator=(const X11WindowState&) = delete;

    std::uint32_t window() const { return m_window; }

    // Takes what arrived since the last call; true when the window
    // manager's state of the window may have changed meanwhile.
    bool stateTouched();
    // The window's state properties and map state as the server has them now.
    MinimisedState::Reading read();
    // The server's time now, read from a property change of our own, for
    // requests a window manager weighs by time; 0 when it cannot be had.
    std::uint32_t serverTime();

private:
    std::uint32_t atom(const char* name);
    // Whether an event is a change of the properties the state is read from.
    bool touchesState(const void* event) const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_wmState = 0;
    std::uint32_t m_netWmState = 0;
    std::uint32_t m_hidden = 0;
    std::uint32_t m_timeProbe = 0;
    // A state change met while waiting for the time.
    bool m_touched = false;
};
