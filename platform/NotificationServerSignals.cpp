// SPDX-License-Identifier: MIT
#include "platform/NotificationServerSignals.h"

// The path and interface are fixed, so on one connection only the server's bus name tells two
// instances apart.
NotificationServerSignals::NotificationServerSignals(const QString& uniqueName,
                                                     const QDBusConnection& bus, QObject* parent)
    : QDBusAbstractInterface(uniqueName, QStringLiteral("/org/freedesktop/Notifications"),
                             "org.freedesktop.Notifications", bus, parent)
{}
