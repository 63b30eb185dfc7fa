// SPDX-License-Identifier: MIT
#include "app/AlarmNotice.h"

#include "platform/IAnnouncer.h"
#include "platform/IDesktopNotification.h"
#include "platform/ILauncherEntry.h"
#include "timer/AlarmNotificationText.h"
#include "timer/NotifyAtAlarm.h"
#include "timer/TaskbarProgress.h"
#include "timer/TimerModel.h"
#include "widgets/TForm.h"

#include <QApplication>
#include <QEvent>

namespace {

WindowVisibility visibilityOf(const TForm* window)
{
    if (!window->isVisible())
        return WindowVisibility::Hidden;
    // As the window system reports it, which Qt may not have heard of.
    if (window->Minimized())
        return WindowVisibility::Minimised;
    return window->isActiveWindow() ? WindowVisibility::Active : WindowVisibility::Inactive;
}

// Presses and wheel turns count, releases and pointer moves do not: a mouse merely passing over
// the window leaves the notification up.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

AlarmNotice::AlarmNotice(IDesktopNotification& notification, ILauncherEntry& launcherEntry,
                         IAnnouncer& announcer, std::function<void()> restoreProgram)
    : m_notification(notification), m_launcherEntry(launcherEntry), m_announcer(announcer),
      m_restoreProgram(std::move(restoreProgram))
{}

AlarmNotice::~AlarmNotice()
{
    // The notification service is held by reference and its callback captures this object, so the
    // callback is cleared before the object goes.
    withdraw();
    m_notification.setOnActivated({});
    if (m_progress.next(TaskbarProgress{}))
        m_launcherEntry.setProgress(0.0, false);
}

void AlarmNotice::countStarted()
{
    m_progress.stateChanged();
    withdraw();
}

void AlarmNotice::alarmBegins(TForm* window, bool alarmOn, CountMode mode, const TimerModel& timer)
{
    if (!window)
        return;
    m_announcer.announce(window, QStringLiteral("Time is up"));
    if (!NotifyAtAlarm(visibilityOf(window), alarmOn, mode))
        return;
    m_window = window;
    m_notification.setOnActivated([this] { bringWindowUp(); });
    m_notification.show(QStringLiteral("Vornic"), AlarmNotificationBody(timer.StartSeconds()));
    if (!m_shown)
        qApp->installEventFilter(this);
    m_shown = true;
}

void AlarmNotice::ticked(CountMode mode, const TimerModel& timer)
{
    if (const auto send = m_progress.next(timer.Progress(mode)))
        m_launcherEntry.setProgress(send->value, send->visible);
}

void AlarmNotice::withdraw()
{
    if (!m_shown)
        return;
    // Cleared before the calls below, so a nested withdraw() returns at once.
    m_shown = false;
    qApp->removeEventFilter(this);
    m_notification.withdraw();
}

void AlarmNotice::bringWindowUp()
{
    // The user asked for the window: it comes up and takes the focus, unlike
    // the alarm's own restore.
    withdraw();
    m_restoreProgram();
    // The guarded pointer is empty once the window is destroyed. TApplication::Restore() does
    // nothing for a window that is not minimised, so a hidden or covered one is shown and raised
    // here.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

bool AlarmNotice::eventFilter(QObject* watched, QEvent* event)
{
    // Installed only while a notification is up. The program's own restore
    // and activation are no input; a click or a key in the window is.
    if (isUserInput(event->type()) && m_window) {
        // The filter sits on the application and so sees events for every object in its thread;
        // those sent to non-widgets fail the cast. window() leads from a child control to its
        // top-level window.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget && widget->window() == m_window)
            withdraw();
    }
    // The event is watched, not consumed: the click that withdraws the notification still reaches
    // its control.
    return false;
}
