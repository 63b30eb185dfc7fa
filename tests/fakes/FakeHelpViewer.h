// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IHelpViewer.h"

#include <QStringList>

// Records the help files asked for, in order, and opens nothing.
class FakeHelpViewer : public IHelpViewer
{
public:
    void displayTableOfContents(const QString& helpFile) override { opened << helpFile; }
    QStringList opened;
};
