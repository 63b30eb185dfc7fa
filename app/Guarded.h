// SPDX-License-Identifier: MIT
#pragma once

#include "app/TApplication.h"

#include <exception>

// Runs an event handler; an error that escapes it goes to the application's
// error box, and the program goes on, as every handler's error does.
template <class F> void Guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
}

// Binds a control's signal to a window's handler, guarded, with the control
// as Sender, in the toolkit's manner.
template <class Form, class Control, class Signal>
void BindGuarded(Form* form, Control* sender, Signal signal, void (Form::*handler)(QObject*))
{
    QObject::connect(sender, signal, form,
                     [form, sender, handler] { Guarded([&] { (form->*handler)(sender); }); });
}
