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
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

// Builds the real services once and binds them by reference into one bundle, which is valid only
// while this object lives. The executable's path is found first, because the notification
// service's icon is worked out from it: the program's folder is joined with a compiled-in relative
// path and the result looked up on disk. Paths stay raw bytes until the icon has to become text.
SystemServices::SystemServices() : SystemServices(ExecutablePath()) {}

// Members are initialised in the order the class declares them, so m_services must be declared
// after every pointer dereferenced for it.
SystemServices::SystemServices(const QByteArray& executablePath)
    : m_sound(std::make_unique<CanberraSound>()),
      m_notification(std::make_unique<DBusNotification>(NotificationIcon(executablePath))),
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
                 *m_announcer,  *m_windowEvents, *m_termination,  executablePath}
{}

SystemServices::~SystemServices() = default;

QByteArray SystemServices::ExecutablePath()
{
    // /proc/self/exe is already the resolved path, and keeps its bytes
    // where Qt's path as text would not.
    QByteArray path(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink cuts a long path without an error, so a result that fills the whole buffer may be
    // incomplete and goes to the fallback.
    if (n > 0 && n < path.size()) {
        path.truncate(n);
        return path;
    }
    const QString qtPath = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(qtPath).canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? qtPath : canonical);
}

QByteArray SystemServices::InstalledIconPath(const QByteArray& executablePath)
{
    // Byte for byte: the folder's name need not be valid in the locale's
    // encoding.
    QByteArrayList parts;
    const QByteArrayList program = executablePath.split('/');
    // Leaves out the last part, the program's own name. An absolute path's empty first part stays,
    // as join turns it back into the leading slash.
    for (qsizetype i = 0; i + 1 < program.size(); ++i) {
        if (i == 0 || !program[i].isEmpty())
            parts << program[i];
    }
    for (const QByteArray& part : QByteArray(VORNIC_ICON_FROM_PROGRAM).split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        const bool atRoot = parts.size() == 1 && parts.first().isEmpty();
        if (part == ".." && atRoot)
            continue; // nothing is above the root
        // From /opt/app/bin/prog, "../share/a.png" removes "bin" and gives /opt/app/share/a.png. A
        // relative path with no folder left to remove keeps its "..".
        if (part == ".." && !parts.isEmpty() && parts.last() != "..")
            parts.removeLast();
        else
            parts << part;
    }
    return parts.join('/');
}

QString SystemServices::NotificationIcon(const QByteArray& executablePath)
{
    const QByteArray icon = InstalledIconPath(executablePath);
    struct stat st;
    if (::stat(icon.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("vornic");
    QString text = QFile::decodeName(icon);
    // Decoding can lose bytes without saying so; only encoding back and comparing shows that the
    // text still names the same file.
    if (QFile::encodeName(text) == icon)
        return text;
    // Bytes the locale's encoding cannot carry: a file URI keeps them.
    return QStringLiteral("file://") + QString::fromLatin1(icon.toPercentEncoding("/"));
}
