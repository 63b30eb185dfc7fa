// SPDX-License-Identifier: MIT
#pragma once

// The built-in help window, as the main window's help command reaches it.
class HelpWindow
{
public:
    // Shows the window in front of the others, its text wrapped at the
    // window's width.
    virtual void Present() = 0;

protected:
    ~HelpWindow() = default;
};
