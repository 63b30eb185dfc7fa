// SPDX-License-Identifier: MIT
#include "platform/NativeGeometry.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

// Built where Qt's private platform interface is not wanted: the screen's
// pixels are worked out from Qt's scaled units by the window's pixel ratio.
// Exact at a whole scale factor; at a fractional one Qt's own rounding may
// differ from this by a pixel.

namespace {

QWindow* shownWindowOf(const QWidget* widget)
{
    QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window && window->handle() ? window : nullptr;
}

QRect scaled(const QRect& r, qreal factor)
{
    const QPoint topLeft(qRound(r.x() * factor), qRound(r.y() * factor));
    const QPoint end(qRound((r.x() + r.width()) * factor), qRound((r.y() + r.height()) * factor));
    return QRect(topLeft, end - QPoint(1, 1));
}

QMargins scaled(const QMargins& m, qreal factor)
{
    return QMargins(qRound(m.left() * factor), qRound(m.top() * factor), qRound(m.right() * factor),
                    qRound(m.bottom() * factor));
}

} // namespace

namespace NativeGeometry {

std::optional<QRect> Of(const QWidget* window)
{
    if (const QWindow* shown = shownWindowOf(window))
        return scaled(shown->geometry(), shown->devicePixelRatio());
    return std::nullopt;
}

QMargins FrameMarginsOf(const QWidget* window)
{
    const QWindow* shown = shownWindowOf(window);
    return shown ? scaled(shown->frameMargins(), shown->devicePixelRatio()) : QMargins();
}

void Set(QWidget* window, const QRect& geometry)
{
    QWindow* shown = shownWindowOf(window);
    if (!shown)
        return;
    const qreal factor = shown->devicePixelRatio();
    const QPoint topLeft(qRound(geometry.x() / factor), qRound(geometry.y() / factor));
    const QSize size(qRound(geometry.width() / factor), qRound(geometry.height() / factor));
    // The window's own, as the platform window is asked: the widget's would
    // take a position of a window not yet placed as its frame's.
    shown->setGeometry(QRect(topLeft, size));
}

std::optional<QRect> OfScreen(const QScreen* screen)
{
    if (screen && screen->handle())
        return scaled(screen->geometry(), screen->devicePixelRatio());
    return std::nullopt;
}

QRect WorkAreaOf(const QScreen* screen)
{
    return screen && screen->handle()
               ? scaled(screen->availableGeometry(), screen->devicePixelRatio())
               : QRect();
}

} // namespace NativeGeometry
