#pragma once

#include <QString>

// The run-time library's file search: the name itself, then each entry of a
// ";"-separated directory list with the name appended, until one is a file
// (a directory never counts). Returns the name found, or an empty string.
QString FileSearch(const QString& name, const QString& dirList);

// The file-name part of a path: the text after its last "/", or the whole
// name where it has none.
QString ExtractFileName(const QString& path);
