// SPDX-License-Identifier: MIT
#pragma once

#include "app/HelpWindow.h"
#include "timer/TimerModel.h"

#include <QPointer>

class THelpForm;

// The help window as the main window is given it: the main window is made
// first, so start-up points this at the help window once that is made.
class HelpWindowForwarder final : public HelpWindow
{
public:
    void setWindow(THelpForm* window);
    // Does nothing until the help window is made, or once it is gone.
    void Present() override;

private:
    QPointer<THelpForm> m_window;
};

// What start-up makes for the windows besides the application object: the
// count the main window works on and its way to the help window. It must
// outlive the windows.
struct ProgramParts
{
    TimerModel timer;
    HelpWindowForwarder helpWindow;
};

// The program's start before the message loop: the application object's
// title and help-file name, the main window through its creation sequence,
// then the hidden help window. The application object must exist.
void PrepareProgram(ProgramParts& parts);
