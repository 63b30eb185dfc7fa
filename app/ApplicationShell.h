// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;

// What the main window needs of the application object: the taskbar title,
// the help file's name, the restore of a minimised program and word of a
// change in the regional settings.
class ApplicationShell
{
public:
    virtual QString Title() const = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString HelpFile() const = 0;
    // Brings a minimised main window back in its normal state.
    virtual void Restore() = 0;
    // Runs the handler on each change while the context lives.
    virtual QMetaObject::Connection onLocaleChanged(QObject* context,
                                                    std::function<void()> handler) = 0;

protected:
    ~ApplicationShell() = default;
};
