// SPDX-License-Identifier: MIT
#pragma once

#include "timer/CountMode.h"
#include "timer/TaskbarProgressChange.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class IAnnouncer;
class IDesktopNotification;
class ILauncherEntry;
class TForm;
class TimerModel;

// What the alarm tells the world outside the window: a desktop notification
// when the alarm begins unseen, withdrawn once the user is back; an
// announcement for screen readers; and the count as a progress bar on the
// taskbar entry. The window hands it what it needs at each hook.
class AlarmNotice : public QObject
{
public:
    // restoreProgram brings the minimised program back, as the alarm's
    // restore does.
    AlarmNotice(IDesktopNotification& notification, ILauncherEntry& launcherEntry,
                IAnnouncer& announcer, std::function<void()> restoreProgram);
    // Withdraws what is still shown: the program ends.
    ~AlarmNotice() override;

    // A start from the Set page: the notification of the alarm before goes,
    // and the taskbar hears of the new count at its first tick.
    void countStarted();
    // The alarm's first step, before the program restores its window; the
    // notification names the minutes the count was set to.
    void alarmBegins(TForm* window, bool alarmOn, CountMode mode, const TimerModel& timer);
    // At the end of every tick.
    void ticked(CountMode mode, const TimerModel& timer);
    // The user starts the timer again, or clicks or types in the window.
    void withdraw();

    bool notificationShown() const { return m_shown; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void bringWindowUp();

    IDesktopNotification& m_notification;
    ILauncherEntry& m_launcherEntry;
    IAnnouncer& m_announcer;
    std::function<void()> m_restoreProgram;
    // The window the notification stands for.
    QPointer<QWidget> m_window;
    bool m_shown = false;
    TaskbarProgressChange m_progress;
};
