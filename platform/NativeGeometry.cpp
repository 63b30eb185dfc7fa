// SPDX-License-Identifier: MIT
#include "platform/NativeGeometry.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

namespace {

// Reads and sets window and screen geometry through the platform objects behind Qt's widgets and
// screens, with no scaling on the way. The window calls share this lookup, which gives nullptr for
// a null widget, one without a QWindow, or one whose platform window does not exist yet; they turn
// that into nullopt, empty margins or no action.
QPlatformWindow* platformWindowOf(const QWidget* widget)
{
    QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window ? window->handle() : nullptr;
}

} // namespace

namespace NativeGeometry {

std::optional<QRect> Of(const QWidget* window)
{
    if (const QPlatformWindow* platformWindow = platformWindowOf(window))
        return platformWindow->geometry();
    return std::nullopt;
}

QMargins FrameMarginsOf(const QWidget* window)
{
    const QPlatformWindow* platformWindow = platformWindowOf(window);
    return platformWindow ? platformWindow->frameMargins() : QMargins();
}

void Set(QWidget* window, const QRect& geometry)
{
    if (QPlatformWindow* platformWindow = platformWindowOf(window))
        platformWindow->setGeometry(geometry);
}

std::optional<QRect> OfScreen(const QScreen* screen)
{
    if (screen && screen->handle())
        return screen->handle()->geometry();
    return std::nullopt;
}

// No screen gives a null QRect here, where OfScreen gives nullopt.
QRect WorkAreaOf(const QScreen* screen)
{
    return screen && screen->handle() ? screen->handle()->availableGeometry() : QRect();
}

} // namespace NativeGeometry
