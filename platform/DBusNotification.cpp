// SPDX-License-Identifier: MIT
#include "platform/DBusNotification.h"

#include "platform/NotificationServerSignals.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Long enough for a service that is slow to start, short enough that a
// service which never answers does not hold a watcher per alarm for ever.
constexpr int kNotifyTimeoutMs = 60'000;

QDBusMessage notificationCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

DBusNotification::DBusNotification(const QString& appIcon) : m_appIcon(appIcon) {}

DBusNotification::~DBusNotification() = default;

void DBusNotification::setOnActivated(std::function<void()> handler)
{
    m_onActivated = std::move(handler);
}

void DBusNotification::show(const QString& summary, const QString& body)
{
    QDBusConnection* bus = m_bus.connection();
    if (!bus)
        return;
    QDBusMessage call = notificationCall(QStringLiteral("Notify"));
    // A critical alarm stays until it is clicked or withdrawn (timeout 0);
    // "default" is the click on the notification itself.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                            {QStringLiteral("desktop-entry"), QStringLiteral("vornic")}};
    call << QStringLiteral("Vornic") << m_id << m_appIcon << summary << body
         << QStringList{QStringLiteral("default"), QString()} << hints << qint32(0);
    const quint32 generation = ++m_generation;
    m_awaitingReply = true;
    m_withdrawWhenShown = false;
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call, kNotifyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* w) {
                replied(generation, *w);
                w->deleteLater();
            });
}

void DBusNotification::replied(quint32 generation, const QDBusPendingCall& call)
{
    const bool current = generation == m_generation;
    if (current)
        m_awaitingReply = false;
    const QDBusPendingReply<quint32> reply(call);
    if (reply.isError())
        return;
    const quint32 id = reply.value();
    listenTo(reply.reply().service());
    if (!current) {
        // Overtaken by a newer one while the reply was on its way; the
        // withdrawal pending, if any, is the newer one's.
        if (id != m_id)
            close(id);
        return;
    }
    if (m_withdrawWhenShown) {
        m_withdrawWhenShown = false;
        close(id);
        return;
    }
    m_id = id;
}

void DBusNotification::withdraw()
{
    if (m_awaitingReply)
        m_withdrawWhenShown = true;
    if (m_id != 0) {
        close(m_id);
        m_id = 0;
    }
}

void DBusNotification::close(quint32 id)
{
    QDBusConnection* bus = m_bus.connection();
    if (!bus || id == 0)
        return;
    QDBusMessage call = notificationCall(QStringLiteral("CloseNotification"));
    call << id;
    // Nothing is done with the reply.
    bus->send(call);
}

void DBusNotification::listenTo(const QString& server)
{
    QDBusConnection* bus = m_bus.connection();
    if (!bus || server.isEmpty() || (m_server && m_server->service() == server))
        return;
    m_server = std::make_unique<NotificationServerSignals>(server, *bus);
    connect(m_server.get(), &NotificationServerSignals::ActionInvoked, this,
            [this](uint id, const QString& actionKey) {
                if (id != 0 && id == m_id && actionKey == QLatin1String("default") && m_onActivated)
                    m_onActivated();
            });
    connect(m_server.get(), &NotificationServerSignals::NotificationClosed, this,
            [this](uint id, uint) {
                if (id == m_id)
                    m_id = 0;
            });
}
