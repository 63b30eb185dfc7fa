// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class QWidget;

// A modal open-file dialog. Returns the chosen name with its full path, or
// nothing when the user cancels.
class IFileDialog
{
public:
    virtual ~IFileDialog() = default;
    virtual std::optional<QString> getOpenFileName(QWidget* parent, const QString& filter,
                                                   const QString& proposedName) = 0;
};
