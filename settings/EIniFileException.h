// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <stdexcept>

// Raised when the settings file cannot be written; what() is
// "Unable to write to " and the file's full path, in UTF-8.
class EIniFileException : public std::runtime_error
{
public:
    explicit EIniFileException(const QString& path)
        : std::runtime_error("Unable to write to " + path.toStdString())
    {}
};
