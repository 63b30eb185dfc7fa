// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The run-time library's file search: the name itself, then each folder of
// the list with the name appended, until one is a file (a directory never
// counts). An empty entry is skipped; any other is one folder whatever
// characters its name holds. Names are the file system's own bytes, which
// need not be valid in the locale's encoding. Returns the name found, or an
// empty string.
QByteArray FileSearch(const QByteArray& name, const QList<QByteArray>& dirs);

// The working folder in the file system's own bytes; empty when it has none
// (it was removed).
QByteArray CurrentDirectory();

// The file-name part of a path: the text after its last "/", or the whole
// name where it has none.
QString ExtractFileName(const QString& path);
