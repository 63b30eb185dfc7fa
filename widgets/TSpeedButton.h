// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

// A raised button that takes no focus from a click. Given Qt::TabFocus it is
// a Tab stop, and Enter presses it as Space does.
class TSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
