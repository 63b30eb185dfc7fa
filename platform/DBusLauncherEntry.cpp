// SPDX-License-Identifier: MIT
#include "platform/DBusLauncherEntry.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString kAppUri = QStringLiteral("application://vornic.desktop");

// The object path names the entry by a hash of its URI (the djb2 string hash
// that other senders of the protocol use), so each program keeps its own.
QString entryPath(const QString& appUri)
{
    quint32 hash = 5381;
    for (const char c : appUri.toUtf8())
        hash = hash * 33 + quint32(uchar(c));
    return QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(hash);
}

} // namespace

DBusLauncherEntry::DBusLauncherEntry() : m_path(entryPath(kAppUri)) {}

void DBusLauncherEntry::setProgress(double progress, bool visible)
{
    QDBusConnection* bus = m_bus.connection();
    if (!bus)
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        m_path, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << kAppUri
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible}};
    bus->send(update);
}
