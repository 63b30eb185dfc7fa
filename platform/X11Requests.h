// SPDX-License-Identifier: MIT
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The small X requests several of the platform's X11 parts make.
namespace X11Requests {

// Qt's own X connection and display, while Qt runs on X11; null elsewhere.
QNativeInterface::QX11Application* Application();

// The atom of a name, made where it does not exist yet unless
// onlyIfExists; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);

// The 32-bit values of a property asked for with `cookie`; none where the
// window lacks it, holds another type or is gone (the error is taken here,
// not left in the connection's event queue).
std::vector<std::uint32_t> Values32(xcb_connection_t* connection, xcb_get_property_cookie_t cookie);

// The same, asked for and waited on: up to `length` values.
std::vector<std::uint32_t> Values32(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type,
                                    std::uint32_t length = 4096);

// A client message to the window manager about `window`, sent to the root
// window as the window manager specification asks.
void AskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                      xcb_atom_t type, std::initializer_list<std::uint32_t> data);

} // namespace X11Requests
