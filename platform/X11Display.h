// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The choice of Qt's window-system plugin and the X display's checks, made
// before the Qt application exists.
namespace X11Display {

// The program places its own window and keeps its taskbar text apart from
// its title; Wayland allows neither, so XWayland is preferred there. A
// plugin the user chose stays.
void PreferX11();

// Whether Qt will use its X11 plugin (the default, or chosen).
bool Chosen();

// Whether an X display of that name (as in DISPLAY) accepts a connection.
// Opens one of its own, so it is asked only once Qt has failed.
bool Opens(const QByteArray& display);

} // namespace X11Display
