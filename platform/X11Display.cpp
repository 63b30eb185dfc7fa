// SPDX-License-Identifier: MIT
#include "platform/X11Display.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace X11Display {

void PreferX11()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool Chosen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A prefix match: a list such as "xcb;wayland" counts too, while "wayland;xcb" does not.
    return platform.isEmpty() || platform.startsWith("xcb");
}

bool Opens(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns an object even when it fails, so it is disconnected in both cases to
    // free it.
    xcb_disconnect(connection);
    return opens;
}

} // namespace X11Display
