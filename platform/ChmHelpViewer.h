// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IHelpViewer.h"

// Opens the help file in a CHM viewer found on the PATH, else with the
// desktop's opener; started detached, with the file as its argument.
class ChmHelpViewer : public IHelpViewer
{
public:
    void displayTableOfContents(const QString& helpFile) override;
};
