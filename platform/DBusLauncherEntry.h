// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ILauncherEntry.h"
#include "platform/SessionBusLink.h"

#include <QString>

// The launcher-entry protocol that KDE Plasma's task manager and several docks
// read: an Update signal on the session bus for the program's desktop file.
class DBusLauncherEntry : public ILauncherEntry
{
public:
    DBusLauncherEntry();
    void setProgress(double progress, bool visible) override;

private:
    SessionBusLink m_bus;
    QString m_path;
};
