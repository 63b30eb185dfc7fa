// SPDX-License-Identifier: MIT
// The help command: the compiled help file when it can be found, else the
// built-in help window.
#include "app/Unit1.h"

#include "app/ApplicationShell.h"
#include "platform/FileExists.h"
#include "platform/FileSearch.h"
#include "platform/IHelpViewer.h"

#include <QFile>

bool AnswerHelpRequest(IHelpViewer& viewer, const QString& helpFile, quint16 Command, qint32 Data,
                       bool& CallHelp)
{
    if (Command == HelpContentsCommand && Data == HelpContentsData)
        viewer.displayTableOfContents(helpFile);
    CallHelp = false;
    return false;
}

bool TForm1::HH(quint16 Command, qint32 Data, bool& CallHelp)
{
    return AnswerHelpRequest(m_services.helpViewer, m_application.HelpFile(), Command, Data,
                             CallHelp);
}

void TForm1::ShowHelp(QObject* Sender)
{
    Q_UNUSED(Sender);
    const QString helpFile = m_application.HelpFile();
    // The file as named, else its file name in the working folder; a bare
    // name is both and is looked at once.
    const QString bare = ExtractFileName(helpFile);
    if (!FileExists(helpFile) && (bare == helpFile || !FileExists(QFile::encodeName(bare)))) {
        m_helpWindow.Present();
        return;
    }
    // The viewer gets the name as the application holds it, not the path
    // the search found.
    bool callHelp = false;
    HH(HelpContentsCommand, HelpContentsData, callHelp);
}
