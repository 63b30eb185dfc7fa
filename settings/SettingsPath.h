#pragma once

#include <QString>

// The settings file beside the executable: its extension (from the last "."
// of the file name) replaced by ".INI", or ".INI" appended when it has none.
QString SettingsPath(const QString& executablePath);
