// SPDX-License-Identifier: MIT
#include "platform/X11Activation.h"

#include "platform/X11Requests.h"

#include <xcb/xcb.h>

#include <vector>

namespace {

// The source indication of a request made for the user, as a pager or a
// taskbar makes it.
constexpr std::uint32_t SourcePager = 2;
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StackAbove = 0;
constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;

// A CARDINAL or WINDOW of a window's property, if it has one.
bool cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
              std::uint32_t& value)
{
    const std::vector<std::uint32_t> values = X11Requests::Values32(c, window, property, type, 1);
    if (!values.empty())
        value = values.front();
    return !values.empty();
}

} // namespace

void X11BringBack(xcb_connection_t* c, std::uint32_t root, std::uint32_t window, std::uint32_t time)
{
    const xcb_atom_t netWmState = X11Requests::Atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = X11Requests::Atom(c, "_NET_WM_STATE_HIDDEN");
    const xcb_atom_t netWmDesktop = X11Requests::Atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t currentDesktop = X11Requests::Atom(c, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t activeWindow = X11Requests::Atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t restack = X11Requests::Atom(c, "_NET_RESTACK_WINDOW");
    const xcb_atom_t userTime = X11Requests::Atom(c, "_NET_WM_USER_TIME");
    const xcb_atom_t userTimeWindow = X11Requests::Atom(c, "_NET_WM_USER_TIME_WINDOW");

    // A window manager that unmaps a minimised window gives it back at its
    // map request; one that keeps it mapped takes the requests below.
    xcb_map_window(c, window);
    X11Requests::AskWindowManager(c, root, window, netWmState,
                                  {StateRemove, hidden, 0, SourcePager});
    // Onto the desktop the user is on, rather than taking the user away to it.
    std::uint32_t here = 0;
    std::uint32_t there = 0;
    if (cardinal(c, root, currentDesktop, XCB_ATOM_CARDINAL, here) &&
        cardinal(c, window, netWmDesktop, XCB_ATOM_CARDINAL, there) && there != here &&
        there != AllDesktops)
        X11Requests::AskWindowManager(c, root, window, netWmDesktop, {here, SourcePager});
    if (time) {
        // The user's last input to the window, as the window manager reads
        // it, is now: its focus-stealing rule lets the window through.
        std::uint32_t timeWindow = window;
        cardinal(c, window, userTimeWindow, XCB_ATOM_WINDOW, timeWindow);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, timeWindow, userTime, XCB_ATOM_CARDINAL, 32,
                            1, &time);
    }
    X11Requests::AskWindowManager(c, root, window, activeWindow,
                                  {SourcePager, time, XCB_WINDOW_NONE});
    X11Requests::AskWindowManager(c, root, window, restack,
                                  {SourcePager, XCB_WINDOW_NONE, StackAbove});
    xcb_flush(c);
}
