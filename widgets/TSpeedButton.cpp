// SPDX-License-Identifier: MIT
#include "widgets/TSpeedButton.h"

#include <QKeyEvent>

// Turns the first press of Return or Enter into an animated click; auto-repeats of a held key and
// other keys go to QToolButton.
TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TSpeedButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QToolButton::keyPressEvent(event);
}
