// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QProxyStyle>

#include <initializer_list>

// A style over another (Fusion by default) that makes focus and the
// indicators of check boxes and radio buttons easy to see, with colours
// taken from the palette in force, so a dark or high-contrast theme stays
// itself:
// - the focused control shows its focus from the first frame, not only once
//   a key has moved the focus;
// - the focus mark is a solid line that stands out from what it is drawn on;
// - the edge of a check box's square and a radio button's circle stands out
//   from the background around it.
// "Stands out" is a contrast ratio of at least MinimumContrast.
class FocusContrastStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr qreal MinimumContrast = 3.0;

    explicit FocusContrastStyle(const QString& baseStyle = QStringLiteral("Fusion"));

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

    // The contrast ratio of two colours, 1 to 21 (WCAG's relative luminance).
    static qreal Contrast(const QColor& a, const QColor& b);
    // `preferred` where it stands out from every one of `backgrounds` by
    // MinimumContrast, else the first colour on the way from it to `strong`
    // that does (or `strong` itself).
    static QColor StandingOut(const QColor& preferred, std::initializer_list<QColor> backgrounds,
                              const QColor& strong);
};
