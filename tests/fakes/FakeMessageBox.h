// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IMessageBox.h"

#include <QStringList>

// Records "caption|text" of each error box and of each warning.
class FakeMessageBox : public IMessageBox
{
public:
    void showError(QWidget*, const QString& caption, const QString& text) override
    {
        shown << caption + QLatin1Char('|') + text;
    }
    void showWarning(QWidget*, const QString& caption, const QString& text) override
    {
        warnings << caption + QLatin1Char('|') + text;
    }
    QStringList shown;
    QStringList warnings;
};
