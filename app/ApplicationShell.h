// SPDX-License-Identifier: MIT
#pragma once

#include "settings/FileLock.h"

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;

// What the main window needs of the application object: the taskbar title,
// the help file's name, the restore of a minimised program, word of a
// change in the regional settings and the settings' wait for a lock.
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
    // How long a save of the settings may wait for another program's lock
    // on the file, and what ends the wait: a termination request.
    virtual LockWait SettingsLockWait() const = 0;

protected:
    ~ApplicationShell() = default;
};
