// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Services.h"

#include <memory>

class AccessibleAnnouncer;
class CanberraSound;
class ChmHelpViewer;
class DBusLauncherEntry;
class DBusNotification;
class DesktopUrlOpener;
class QtFileDialog;
class QtMessageBox;
class SignalTermination;
class SystemClock;
class X11WindowEvents;

// The real services, made together once the Qt application exists and ended
// before it: the sound worker, the session bus and the accessibility bridge
// must not outlive Qt. None touches its device or bus before first use.
class SystemServices
{
public:
    SystemServices();
    ~SystemServices();
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    const Services& services() const { return m_services; }

    // The executable's path as the system names it, symbolic links resolved,
    // so a program started through a link keeps its files beside the real one;
    // byte for byte, also where it is not valid in the locale's encoding.
    static QByteArray ExecutablePath();

    // Where the installed program's icon stands, seen from the executable.
    static QByteArray InstalledIconPath(const QByteArray& executablePath);
    // What the notification names as its icon: the installed icon's path
    // when the file is there (as a file URI where the path's bytes are not
    // valid in the locale's encoding), else the icon theme's name of it.
    static QString NotificationIcon(const QByteArray& executablePath);

private:
    explicit SystemServices(const QByteArray& executablePath);

    // Ended in reverse: the accessibility and bus services first, the sound last.
    std::unique_ptr<CanberraSound> m_sound;
    std::unique_ptr<DBusNotification> m_notification;
    std::unique_ptr<DBusLauncherEntry> m_launcherEntry;
    std::unique_ptr<AccessibleAnnouncer> m_announcer;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<DesktopUrlOpener> m_urlOpener;
    std::unique_ptr<ChmHelpViewer> m_helpViewer;
    std::unique_ptr<QtFileDialog> m_fileDialog;
    std::unique_ptr<QtMessageBox> m_messageBox;
    std::unique_ptr<X11WindowEvents> m_windowEvents;
    std::unique_ptr<SignalTermination> m_termination;
    Services m_services;
};
