#pragma once

#include <QString>

// True when an entry of that name exists and is not a directory; a relative
// name counts from the current directory.
bool FileExists(const QString& name);
