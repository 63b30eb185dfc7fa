// SPDX-License-Identifier: MIT
#include "platform/X11Display.h"

#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace X11Display {

namespace {

// Works on Qt plugin lists by comparing only the part of each entry before its ':', while the
// options travel along untouched. PlatformFor turns what was asked into a list that IsX11 can then
// judge by its first entry. WaylandSession and Opens look at the environment and the X server
// instead, and nothing is kept between calls.
QByteArray pluginName(const QByteArray& entry)
{
    const qsizetype options = entry.indexOf(':');
    return (options < 0 ? entry : entry.left(options)).trimmed();
}

bool isWayland(const QByteArray& entry)
{
    // wayland, wayland-egl, wayland-xcomposite-glx and the like.
    return pluginName(entry).startsWith("wayland");
}

} // namespace

QByteArray PlatformFor(const QByteArray& asked)
{
    QList<QByteArray> entries;
    for (const QByteArray& entry : asked.split(';')) {
        if (!entry.trimmed().isEmpty())
            entries.append(entry.trimmed());
    }
    // Searched over the whole list first, so an xcb further back counts too: "wayland;xcb:a"
    // becomes "xcb:a", while "wayland;offscreen" becomes "xcb;offscreen".
    bool hasX11 = false;
    for (const QByteArray& entry : entries)
        hasX11 = hasX11 || pluginName(entry) == "xcb";
    QList<QByteArray> chosen;
    for (const QByteArray& entry : entries) {
        if (!isWayland(entry)) {
            chosen.append(entry);
        } else if (!hasX11) {
            // In the place of the first Wayland entry, so a fall-back the
            // user put after it still comes after.
            chosen.append("xcb");
            hasX11 = true;
        }
    }
    return chosen.isEmpty() ? QByteArray("xcb") : chosen.join(';');
}

bool IsX11(const QByteArray& platform)
{
    return pluginName(platform.split(';').constFirst()) == "xcb";
}

bool WaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET") ||
           qgetenv("XDG_SESSION_TYPE") == "wayland";
}

bool Opens(const QByteArray& display)
{
    // xcb_connect returns an object even when it fails, so the error state is asked for and both
    // outcomes need the disconnect to free it.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

} // namespace X11Display
