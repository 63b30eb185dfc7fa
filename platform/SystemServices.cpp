// SPDX-License-Identifier: MIT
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
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

SystemServices::SystemServices()
    : m_sound(std::make_unique<CanberraSound>()),
      m_notification(std::make_unique<DBusNotification>(
          NotificationIcon(QFile::decodeName(ExecutablePath())))),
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

QByteArray SystemServices::ExecutablePath()
{
    // /proc/self/exe is already the resolved path, and keeps its bytes
    // where Qt's path as text would not.
    QByteArray path(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (n > 0 && n < path.size()) {
        path.truncate(n);
        return path;
    }
    const QString qtPath = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(qtPath).canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? qtPath : canonical);
}

QString SystemServices::InstalledIconPath(const QString& executablePath)
{
    return QDir::cleanPath(QFileInfo(executablePath)
                               .absoluteDir()
                               .absoluteFilePath(QStringLiteral(VORNIC_ICON_FROM_PROGRAM)));
}

QString SystemServices::NotificationIcon(const QString& executablePath)
{
    const QFileInfo icon(InstalledIconPath(executablePath));
    return icon.isFile() ? icon.absoluteFilePath() : QStringLiteral("vornic");
}
