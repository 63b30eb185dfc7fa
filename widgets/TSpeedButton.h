// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

// A raised button that never takes the keyboard focus.
class TSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
};
