// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "app/TApplication.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/IWindowEvents.h"

void PrepareProgram()
{
    Application->Initialize();
    Application->setTitle(QStringLiteral("vornic"));
    Application->setHelpFile(QStringLiteral("vornic.chm"));
    // The first form created becomes the main window, so Form1 must precede HelpForm. Both follow
    // Initialize(), which sets the style and font substitutes.
    Application->CreateForm(Form1, Application->services(), *Application,
                            Application->alarmNotice());
    Application->CreateForm(HelpForm, Application->services().windowEvents);
}
