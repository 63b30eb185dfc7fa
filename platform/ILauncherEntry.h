// SPDX-License-Identifier: MIT
#pragma once

// The program's entry in taskbars and docks that draw a progress bar on it.
// Calls return at once; where nothing listens nothing happens.
class ILauncherEntry
{
public:
    virtual ~ILauncherEntry() = default;
    // progress from 0 to 1; a hidden bar ignores it.
    virtual void setProgress(double progress, bool visible) = 0;
};
