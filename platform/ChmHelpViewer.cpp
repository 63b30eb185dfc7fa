// SPDX-License-Identifier: MIT
#include "platform/ChmHelpViewer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

void ChmHelpViewer::displayTableOfContents(const QString& helpFile)
{
    // A relative name means the file in our working directory; the viewer
    // must not resolve it against its own.
    const QString file = QFileInfo(helpFile).absoluteFilePath();
    // The dedicated viewers open with their contents pane; the desktop's
    // opener is the last resort.
    for (const char* viewer : {"xchm", "kchmviewer", "xdg-open"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(viewer));
        if (!program.isEmpty() && QProcess::startDetached(program, {file}))
            return;
    }
}
