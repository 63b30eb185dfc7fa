#pragma once

#include "platform/IFileDialog.h"

#include <QStringList>

#include <functional>

// Answers the dialog with `answer` (nothing = Cancel); `during` runs while
// the dialog is "open", as the event loop of a modal dialog would.
class FakeFileDialog : public IFileDialog
{
public:
    std::optional<QString> getOpenFileName(QWidget*, const QString& filter,
                                           const QString& proposedName) override
    {
        filters << filter;
        proposed << proposedName;
        if (during)
            during();
        return answer;
    }
    std::optional<QString> answer;
    std::function<void()> during;
    QStringList filters;
    QStringList proposed;
};
