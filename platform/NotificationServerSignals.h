// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusAbstractInterface>

// The signals of one notification server, by its unique bus name: the bus
// delivers only what that server sends, so no other program on the bus can
// pose as it. Connecting to a signal here subscribes to it on the bus.
class NotificationServerSignals : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    NotificationServerSignals(const QString& uniqueName, const QDBusConnection& bus,
                              QObject* parent = nullptr);

Q_SIGNALS:
    // Named and typed as on the bus.
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};
