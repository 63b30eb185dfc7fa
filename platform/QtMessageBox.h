// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IMessageBox.h"

// Holds no state: each call makes its own box, with OK as the only button.
class QtMessageBox : public IMessageBox
{
public:
    void showError(QWidget* parent, const QString& caption, const QString& text) override;
    void showWarning(QWidget* parent, const QString& caption, const QString& text) override;
};
