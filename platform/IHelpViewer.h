// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Opens a compiled help file at its table of contents; the result is ignored.
class IHelpViewer
{
public:
    virtual ~IHelpViewer() = default;
    virtual void displayTableOfContents(const QString& helpFile) = 0;
};
