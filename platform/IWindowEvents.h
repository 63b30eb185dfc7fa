#pragma once

#include "widgets/IWindowSystem.h"

class QWindow;

// How the program's top-level window hears about itself from the window
// system. Left alone, it hears of every property write of its own (the title
// and the icon name, each second) and of the window manager's answers to
// them; it needs only the few that tell it is minimised, restored or framed.
// It also answers the windows' own questions of the window system.
class IWindowEvents : public IWindowSystem
{
public:
    // Takes a shown (or iconic) top-level window into care; called again
    // after each show it keeps the same care.
    virtual void quietTopLevel(QWindow* window) = 0;
};
