// SPDX-License-Identifier: MIT
#include "tests/app/MainWindowControls.h"

#include "app/Unit1.h"

#include <QMetaMethod>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Finds the main window's controls by object name and keeps the pointers in one static struct,
// which is filled again when Form1 has become another window. A control that is not found is
// reported as a test failure and left null. TickTimer1 reaches the timer through the same struct,
// so a window must exist before either function is called.
template <class T> void find(T*& control, const char* name)
{
    // findChild matches class as well as name, so a control of another type counts as missing.
    control = Form1 ? Form1->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!control)
        ADD_FAILURE() << "Form1 has no control named " << name;
}

} // namespace

// The reference stays the same but its pointers change with the window, so a pointer copied from
// it must not be used after a restart.
const MainWindowControls& Controls()
{
    static MainWindowControls controls;
    // Turns null when its window is destroyed, so a new window at the same address is not taken
    // for the old one.
    static QPointer<TForm1> foundIn;
    if (!foundIn || foundIn != Form1) {
        find(controls.Timer1, "Timer1");
        find(controls.PageControl1, "PageControl1");
        find(controls.TabSheet1, "TabSheet1");
        find(controls.TabSheet2, "TabSheet2");
        find(controls.Label1, "Label1");
        find(controls.Start, "Start");
        find(controls.Stop, "Stop");
        find(controls.CloseBut, "CloseBut");
        find(controls.Bevel1, "Bevel1");
        find(controls.Panel1, "Panel1");
        find(controls.AlarmOn, "AlarmOn");
        find(controls.StartRunning, "StartRunning");
        find(controls.StartMinimized, "StartMinimized");
        find(controls.TabSheet3, "TabSheet3");
        find(controls.Panel3, "Panel3");
        find(controls.Image2, "Image2");
        find(controls.ProgramTitle, "ProgramTitle");
        find(controls.CopyrightLabel, "CopyrightLabel");
        find(controls.RadioGroup1, "RadioGroup1");
        find(controls.Panel2, "Panel2");
        find(controls.Label2, "Label2");
        find(controls.SetTime, "SetTime");
        find(controls.StartNew, "StartNew");
        find(controls.TabSheet4, "TabSheet4");
        find(controls.Panel4, "Panel4");
        find(controls.SetWav, "SetWav");
        find(controls.Button1, "Button1");
        find(controls.Label3, "Label3");
        find(controls.Test, "Test");
        find(controls.UseWavFile, "UseWavFile");
        find(controls.email, "email");
        find(controls.HomePage, "HomePage");
        find(controls.SendMail, "SendMail");
        find(controls.Version, "Version");
        find(controls.RegMessageLab, "RegMessageLab");
        find(controls.Label4, "Label4");
        find(controls.RegisterBut, "RegisterBut");
        find(controls.HelpBut, "HelpBut");
        // Set even after a failed lookup, so a missing control is reported once for each window.
        foundIn = Form1;
    }
    return controls;
}

void TickTimer1(int times)
{
    // The timeout signal is QTimer's own to emit; its meta-method still
    // invokes it, as the timer does.
    static const QMetaMethod timeout = QMetaMethod::fromSignal(&QTimer::timeout);
    for (int i = 0; i < times; ++i) {
        // A direct call runs the connected slots before it returns, and does so for a stopped
        // timer too.
        if (!timeout.invoke(Controls().Timer1, Qt::DirectConnection))
            ADD_FAILURE() << "Timer1's timeout could not be invoked";
    }
}
