// SPDX-License-Identifier: MIT
#include "platform/SessionBusLink.h"

QDBusConnection* SessionBusLink::connection()
{
    if (!m_looked) {
        m_looked = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            m_connection = bus;
    }
    // The pointer leads into m_connection: it stays valid while this object lives, and the caller
    // must not delete it.
    return m_connection ? &*m_connection : nullptr;
}
