// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>

// The small X requests several of the platform's X11 parts make.
namespace X11Requests {

// The atom of a name, made where it does not exist yet unless
// onlyIfExists; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);

// A client message to the window manager about `window`, sent to the root
// window as the window manager specification asks.
void AskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                      xcb_atom_t type, std::initializer_list<std::uint32_t> data);

} // namespace X11Requests
