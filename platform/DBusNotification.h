// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IDesktopNotification.h"
#include "platform/SessionBusLink.h"

#include <QObject>
#include <QString>

#include <memory>

class QDBusPendingCall;
class NotificationServerSignals;

// Notifications through the freedesktop notification service on the session
// bus. Every call is asynchronous, so a slow or missing service never holds
// up the caller. The reply to Notify is awaited up to a minute: the bubble is
// up once the service has it, and only its id lets the program close it or
// hear its click (one withdrawn before its id came is closed then).
class DBusNotification : public QObject, public IDesktopNotification
{
public:
    // appIcon: a file's absolute path or an icon theme's name.
    explicit DBusNotification(const QString& appIcon = QStringLiteral("vornic"));
    ~DBusNotification() override;

    void show(const QString& summary, const QString& body) override;
    void withdraw() override;
    void setOnActivated(std::function<void()> handler) override;

private:
    void replied(quint32 generation, const QDBusPendingCall& call);
    void listenTo(const QString& server);
    void close(quint32 id);

    SessionBusLink m_bus;
    QString m_appIcon;
    std::function<void()> m_onActivated;
    // The server's id of the notification on the screen; 0 for none.
    quint32 m_id = 0;
    // Counts the notifications asked for; a reply to an older one is stale.
    quint32 m_generation = 0;
    bool m_awaitingReply = false;
    bool m_withdrawWhenShown = false;
    std::unique_ptr<NotificationServerSignals> m_server;
};
