// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstring>
#include <stdexcept>
#include <string>

// Raised when the settings file cannot be written; what() is
// "Unable to write to " and the file's full path, in UTF-8. reason() says
// what stopped the write (the system's text for its errno), for the log
// beside the error box; empty when nothing more is known.
class EIniFileException : public std::runtime_error
{
public:
    explicit EIniFileException(const QString& path, std::string reason = {})
        : std::runtime_error("Unable to write to " + path.toStdString()), m_path(path),
          m_reason(std::move(reason))
    {}
    // With the text of an errno; 0 gives none.
    EIniFileException(const QString& path, int error)
        : EIniFileException(path, error != 0 ? std::string(std::strerror(error)) : std::string())
    {}

    const QString& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    QString m_path;
    std::string m_reason;
};
