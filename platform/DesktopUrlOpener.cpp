// SPDX-License-Identifier: MIT
#include "platform/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void DesktopUrlOpener::open(const QString& target)
{
    // One argument, no shell: the address reaches the opener byte for byte.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && QProcess::startDetached(opener, {target}))
        return;
    // TolerantMode keeps the query exactly as written.
    QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
}
