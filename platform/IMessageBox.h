// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The standard error box, and a warning that a command could not be done.
class IMessageBox
{
public:
    virtual ~IMessageBox() = default;
    virtual void showError(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void showWarning(QWidget* parent, const QString& caption, const QString& text) = 0;
};
