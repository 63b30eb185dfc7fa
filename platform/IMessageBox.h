#pragma once

#include <QString>

class QWidget;

// The standard error box.
class IMessageBox
{
public:
    virtual ~IMessageBox() = default;
    virtual void showError(QWidget* parent, const QString& caption, const QString& text) = 0;
};
