#include "platform/SystemServices.h"

#include "platform/AccessibleAnnouncer.h"
#include "platform/CanberraSound.h"
#include "platform/ChmHelpViewer.h"
#include "platform/DBusLauncherEntry.h"
#include "platform/DBusNotification.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/QtFileDialog.h"
#include "platform/QtMessageBox.h"
#include "platform/SignalTermination.h"
#include "platform/SystemClock.h"
#include "platform/X11WindowEvents.h"

#include <QCoreApplication>
#include <QFileInfo>

SystemServices::SystemServices()
    : m_sound(std::make_unique<CanberraSound>()),
      m_notification(std::make_unique<DBusNotification>()),
      m_launcherEntry(std::make_unique<DBusLauncherEntry>()),
      m_announcer(std::make_unique<AccessibleAnnouncer>()),
      m_clock(std::make_unique<SystemClock>()), m_urlOpener(std::make_unique<DesktopUrlOpener>()),
      m_helpViewer(std::make_unique<ChmHelpViewer>()),
      m_fileDialog(std::make_unique<QtFileDialog>()),
      m_messageBox(std::make_unique<QtMessageBox>()),
      m_windowEvents(std::make_unique<X11WindowEvents>()),
      m_termination(std::make_unique<SignalTermination>()),
      m_services{*m_sound,      *m_clock,        *m_urlOpener,    *m_helpViewer,
                 *m_fileDialog, *m_messageBox,   *m_notification, *m_launcherEntry,
                 *m_announcer,  *m_windowEvents, *m_termination,  ExecutablePath()}
{}

SystemServices::~SystemServices() = default;

QString SystemServices::ExecutablePath()
{
    // Reads /proc/self/exe on Linux, which is already the resolved path.
    const QString path = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
