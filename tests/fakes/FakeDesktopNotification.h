// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IDesktopNotification.h"

#include <QStringList>

// Records every call: "show:<summary>|<body>" and "withdraw"; activate()
// plays the user's click on the notification.
class FakeDesktopNotification : public IDesktopNotification
{
public:
    void show(const QString& summary, const QString& body) override
    {
        calls << QStringLiteral("show:") + summary + QLatin1Char('|') + body;
    }
    void withdraw() override { calls << QStringLiteral("withdraw"); }
    void setOnActivated(std::function<void()> handler) override { onActivated = handler; }

    void activate()
    {
        if (onActivated)
            onActivated();
    }

    QStringList calls;
    std::function<void()> onActivated;
};
