// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IUrlOpener.h"

// Hands the address to xdg-open as one argument, never through a shell.
class DesktopUrlOpener : public IUrlOpener
{
public:
    void open(const QString& target) override;
};
