// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IAnnouncer.h"

#include <QAccessible>
#include <QObject>

// Announcements through the toolkit's accessibility bridge (AT-SPI on Linux).
// Each one is an object of the notification role, shown to the bridge; Qt
// 6.4 has no announcement event of its own, and drops its Alert event there.
class AccessibleAnnouncer : public IAnnouncer
{
public:
    AccessibleAnnouncer() = default;
    ~AccessibleAnnouncer() override;
    AccessibleAnnouncer(const AccessibleAnnouncer&) = delete;
    AccessibleAnnouncer& operator=(const AccessibleAnnouncer&) = delete;

    void announce(QWidget* window, const QString& text) override;

private:
    void release();

    // What the accessible object stands for, to the registry.
    QObject m_anchor;
    QAccessible::Id m_id = 0;
};
