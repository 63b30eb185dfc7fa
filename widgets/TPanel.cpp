// SPDX-License-Identifier: MIT
#include "widgets/TPanel.h"

#include "widgets/AccessibleRoles.h"

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    InstallAccessibleRoles();
    setBevels(m_bevels);
}

void TPanel::setBevels(Bevels bevels)
{
    m_bevels = bevels;
    if (bevels == Bevels::LoweredRaised) {
        // A lowered outer line with a raised inner one reads as an etched frame.
        setFrameStyle(QFrame::Box | QFrame::Sunken);
    } else {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    setLineWidth(1);
    setMidLineWidth(0);
}

QColor TPanel::Color() const
{
    return palette().color(QPalette::Window);
}

void TPanel::setColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    // The text on a fixed colour must read on it whatever the theme's own
    // text colour is (light under a dark theme); buttons keep the theme's,
    // and fields their text on their own base.
    const QColor text = ReadableTextColor(color);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, text);
    }
    QColor disabled = text;
    disabled.setAlphaF(0.5);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    setPalette(p);
    setAutoFillBackground(true);
}

QColor TPanel::ReadableTextColor(const QColor& background)
{
    // Relative luminance in the sRGB manner, roughly: light fills take black.
    const qreal luminance =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance > 0.45 ? QColor(Qt::black) : QColor(Qt::white);
}
