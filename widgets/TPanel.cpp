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
    setPalette(p);
    setAutoFillBackground(true);
}
