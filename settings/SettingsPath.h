// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The settings file beside the executable: its extension (from the last "."
// of the file name) replaced by ".INI", or ".INI" appended when it has none.
QString SettingsPath(const QString& executablePath);
// The same in the file system's own bytes.
QByteArray SettingsPath(const QByteArray& executablePath);
