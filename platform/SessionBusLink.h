// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>

#include <optional>

// The desktop session's message bus, looked for on first use only, so a run
// that never needs it never touches it. A bus found absent stays absent.
class SessionBusLink
{
public:
    // nullptr without a session bus.
    QDBusConnection* connection();

private:
    bool m_looked = false;
    std::optional<QDBusConnection> m_connection;
};
