// SPDX-License-Identifier: MIT
#include "widgets/FocusContrastStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// Qt's styles draw focus only once the keyboard has moved it in the window;
// the focused control is marked from the start. The option is the caller's
// own, given back as it came.
class KeyboardFocusShown
{
public:
    explicit KeyboardFocusShown(const QStyleOption* option)
        : m_option(const_cast<QStyleOption*>(option)),
          m_state(option ? option->state : QStyle::State())
    {
        if (m_option && (m_state & QStyle::State_HasFocus))
            m_option->state |= QStyle::State_KeyboardFocusChange;
    }
    ~KeyboardFocusShown()
    {
        if (m_option)
            m_option->state = m_state;
    }
    KeyboardFocusShown(const KeyboardFocusShown&) = delete;
    KeyboardFocusShown& operator=(const KeyboardFocusShown&) = delete;

private:
    QStyleOption* m_option;
    QStyle::State m_state;
};

QColor mixed(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

FocusContrastStyle::FocusContrastStyle(const QString& baseStyle)
    : QProxyStyle(QStyleFactory::create(baseStyle))
{}

qreal FocusContrastStyle::Contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](qreal v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusContrastStyle::StandingOut(const QColor& preferred,
                                       std::initializer_list<QColor> backgrounds,
                                       const QColor& strong)
{
    // A little over the minimum, so rounding to 8-bit channels stays above it.
    constexpr qreal wanted = MinimumContrast + 0.1;
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mixed(preferred, strong, step / 20.0);
        if (std::all_of(backgrounds.begin(), backgrounds.end(),
                        [&](const QColor& b) { return Contrast(c, b) >= wanted; }))
            return c;
    }
    return strong;
}

void FocusContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect) {
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const QColor background = focus && focus->backgroundColor.isValid()
                                      ? focus->backgroundColor
                                      : option->palette.color(QPalette::Window);
        const QColor mark = StandingOut(option->palette.color(QPalette::Highlight), {background},
                                        option->palette.color(QPalette::WindowText));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    KeyboardFocusShown shown(option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool outlined = element == PE_PanelButtonCommand || element == PE_PanelButtonTool ||
                          element == PE_PanelLineEdit || element == PE_FrameLineEdit;
    if (outlined && (option->state & State_HasFocus)) {
        // The base style's focus is the outline in a shade of the highlight,
        // which may not stand out from the window or from the outline it
        // replaces: it is drawn again, in a colour that does, where the base
        // style draws it.
        const QPalette& palette = option->palette;
        const QColor window = palette.color(QPalette::Window);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(StandingOut(palette.color(QPalette::Highlight).darker(125),
                                    {window, window.darker(140)},
                                    palette.color(QPalette::WindowText)));
        painter->translate(0.5, 0.5);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0, 0, -1, -1), 2, 2);
        painter->restore();
        return;
    }
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
        return;
    // The base style's edge is a shade of the window colour, too faint to
    // find the square or the circle by; it is drawn again, stronger.
    const QPalette& palette = option->palette;
    const QColor background = palette.color(QPalette::Window);
    const QColor edge =
        StandingOut(background.lightness() > 128 ? background.darker(140) : background.lighter(160),
                    {background}, palette.color(QPalette::WindowText));
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (element == PE_IndicatorCheckBox) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(edge);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    } else {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(edge, 1.2));
        painter->drawEllipse(QRectF(option->rect).adjusted(0.6, 0.6, -0.6, -0.6));
    }
    painter->restore();
}

void FocusContrastStyle::drawControl(ControlElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const
{
    KeyboardFocusShown shown(option);
    QProxyStyle::drawControl(element, option, painter, widget);
    // The base style marks a focused tab by a tint of its face, hardly
    // darker than the face: a line goes round the caption too.
    if (element == CE_TabBarTab && (option->state & State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        focus.rect = option->rect.adjusted(3, 3, -3, -2);
        focus.backgroundColor = option->palette.color(QPalette::Window);
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

void FocusContrastStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const
{
    KeyboardFocusShown shown(option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
