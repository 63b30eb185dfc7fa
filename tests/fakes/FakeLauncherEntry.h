// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ILauncherEntry.h"

#include <QList>

// Records every progress sent to the taskbar entry.
class FakeLauncherEntry : public ILauncherEntry
{
public:
    struct Update
    {
        double progress;
        bool visible;
        bool operator==(const Update&) const = default;
    };
    void setProgress(double progress, bool visible) override
    {
        updates << Update{progress, visible};
    }

    QList<Update> updates;
};
