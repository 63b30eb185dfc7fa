// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

struct xcb_connection_t;

// Brings a top-level window back to the user from the taskbar or from under
// other windows: un-minimised, on the current desktop, raised and given the
// focus. Window managers weigh an application's own activation request
// against the user's last input and often only mark the window as wanting
// attention; a request in the name of the user's pager or taskbar, with a
// time the server has just given, is honoured by mutter, KWin and the
// others alike. `time` is such a fresh server time (0 when none is known).
void X11BringBack(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                  std::uint32_t time);
