// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IFileDialog.h"

class QtFileDialog : public IFileDialog
{
public:
    // Blocks until the dialog closes; std::nullopt means it was cancelled or nothing was selected.
    std::optional<QString> getOpenFileName(QWidget* parent, const QString& filter,
                                           const QString& proposedName) override;
};
