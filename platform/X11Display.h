// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The choice of Qt's window-system plugin and the X display's checks, made
// before the Qt application exists.
namespace X11Display {

// The plugin list for Qt (as QT_QPA_PLATFORM writes it: names separated by
// ';', each with ':' and its options) from what the environment asks. The
// program places its own window and keeps its taskbar text apart from its
// title, which only X11 allows: a Wayland entry, as Wayland sessions set for
// every Qt program, stands for XWayland (xcb), and nothing asked is xcb. Any
// other choice is the user's and stays.
QByteArray PlatformFor(const QByteArray& asked);

// Whether Qt will try its X11 plugin first in such a list.
bool IsX11(const QByteArray& platform);

// Whether the session is a Wayland one, as far as the environment tells.
bool WaylandSession();

// Whether an X display of that name (as in DISPLAY) accepts a connection.
// Opens one of its own, so it is asked only once Qt has failed.
bool Opens(const QByteArray& display);

} // namespace X11Display
