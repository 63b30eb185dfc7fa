#pragma once

#include "platform/IMessageBox.h"

#include <QStringList>

// Records "caption|text" of each error box.
class FakeMessageBox : public IMessageBox
{
public:
    void showError(QWidget*, const QString& caption, const QString& text) override
    {
        shown << caption + QLatin1Char('|') + text;
    }
    QStringList shown;
};
