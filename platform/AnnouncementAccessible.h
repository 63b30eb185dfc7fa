// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleInterface>
#include <QObject>
#include <QPointer>
#include <QWidget>

// An accessible object with the notification role and the text to say, beside
// the window's own tree: screen readers speak a notification when it shows,
// wherever their focus is. It has no widget; Qt's registry owns it.
class AnnouncementAccessible : public QAccessibleInterface
{
public:
    AnnouncementAccessible(QObject* anchor, QWidget* window, const QString& text);

    bool isValid() const override { return m_anchor != nullptr; }
    QObject* object() const override { return m_anchor; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    QPointer<QObject> m_anchor;
    QPointer<QWidget> m_window;
    QString m_text;
};
