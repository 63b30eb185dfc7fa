// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The settings file beside the executable: its extension (from the last "."
// of the file name) replaced by ".INI", or ".INI" appended when it has none.
// In the file system's own bytes, which need not be valid in the locale's
// encoding.
QByteArray SettingsPath(const QByteArray& executablePath);
