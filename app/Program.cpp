// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "app/TApplication.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/IWindowEvents.h"

void HelpWindowForwarder::setWindow(THelpForm* window)
{
    m_window = window;
}

void HelpWindowForwarder::Present()
{
    if (m_window)
        m_window->Present();
}

void PrepareProgram(ProgramParts& parts)
{
    Application->Initialize();
    Application->setTitle(QStringLiteral("vornic"));
    Application->setHelpFile(QStringLiteral("vornic.chm"));
    Application->CreateForm(Form1, Application->services(), *Application,
                            Application->alarmNotice(), parts.timer, parts.helpWindow);
    Application->CreateForm(HelpForm, Application->services().windowEvents, *Form1);
    parts.helpWindow.setWindow(HelpForm);
}
