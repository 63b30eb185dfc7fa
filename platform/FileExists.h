// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// True when an entry of that name exists and is not a directory; a relative
// name counts from the current directory.
bool FileExists(const QString& name);
// The same for a name in the file system's own bytes.
bool FileExists(const QByteArray& nativeName);
