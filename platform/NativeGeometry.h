// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QScreen;
class QWidget;

// A window's and a screen's places in the screen's own pixels, read and set
// through Qt's platform-window interface on whatever platform Qt runs: the
// answers of IWindowSystem's native calls. Its source is the one file that
// includes Qt's private platform headers, which tie it to one Qt version.
namespace NativeGeometry {

std::optional<QRect> Of(const QWidget* window);
QMargins FrameMarginsOf(const QWidget* window);
void Set(QWidget* window, const QRect& geometry);
std::optional<QRect> OfScreen(const QScreen* screen);
QRect WorkAreaOf(const QScreen* screen);

} // namespace NativeGeometry
