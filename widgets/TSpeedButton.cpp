// SPDX-License-Identifier: MIT
#include "widgets/TSpeedButton.h"

// Shows only text, and a click leaves the keyboard focus where it was.
TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}
