// SPDX-License-Identifier: MIT
#include "platform/AnnouncementAccessible.h"

#include <QWindow>

AnnouncementAccessible::AnnouncementAccessible(QObject* anchor, QWidget* window,
                                               const QString& text)
    : m_anchor(anchor), m_window(window), m_text(text)
{}

QWindow* AnnouncementAccessible::window() const
{
    // Null once the window is destroyed, and also while it has no native window yet.
    return m_window ? m_window->windowHandle() : nullptr;
}

QAccessibleInterface* AnnouncementAccessible::parent() const
{
    return m_window ? QAccessible::queryAccessibleInterface(m_window.data()) : nullptr;
}

QString AnnouncementAccessible::text(QAccessible::Text t) const
{
    // Only the name carries the announcement; other kinds of text come back empty.
    return t == QAccessible::Name ? m_text : QString();
}

QRect AnnouncementAccessible::rect() const
{
    // For a top-level window this is in screen coordinates, frame included.
    return m_window ? m_window->frameGeometry() : QRect();
}

QAccessible::State AnnouncementAccessible::state() const
{
    QAccessible::State s;
    // A destroyed window counts as invisible, like a hidden one.
    s.invisible = m_window == nullptr || !m_window->isVisible();
    return s;
}
