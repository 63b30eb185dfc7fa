// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

// A desktop notification of the program's own. Every call returns at once;
// without a notification service nothing happens and nothing is reported.
class IDesktopNotification
{
public:
    virtual ~IDesktopNotification() = default;
    // Shows a notification, in place of the one shown before if that is
    // still up.
    virtual void show(const QString& summary, const QString& body) = 0;
    // Takes the notification shown last off the screen.
    virtual void withdraw() = 0;
    // Called when the user clicks the notification shown last.
    virtual void setOnActivated(std::function<void()> handler) = 0;
};
