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
