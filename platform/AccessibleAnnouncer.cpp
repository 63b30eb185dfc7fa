// SPDX-License-Identifier: MIT
#include "platform/AccessibleAnnouncer.h"

#include "platform/AnnouncementAccessible.h"

AccessibleAnnouncer::~AccessibleAnnouncer()
{
    release();
}

void AccessibleAnnouncer::announce(QWidget* window, const QString& text)
{
    // Nobody listens: no object, no event.
    if (!QAccessible::isActive())
        return;
    release();
    auto* announcement = new AnnouncementAccessible(&m_anchor, window, text);
    m_id = QAccessible::registerAccessibleInterface(announcement);
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void AccessibleAnnouncer::release()
{
    // The last one stays until the next, so a reader can still ask for its text.
    if (m_id != 0)
        QAccessible::deleteAccessibleInterface(m_id);
    m_id = 0;
}
