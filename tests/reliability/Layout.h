// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <ostream>

// The two ways a save lands, as a test parameter.
struct Layout
{
    const char* name;
    // A second hard link makes each save rewrite the file in place.
    bool hardLink;
    // Bytes after the keys, which a save in place moves as the keys change.
    qsizetype padding = 0;
    // The file writable in a folder that takes no new file: in place too,
    // with the journal in the user's state folder.
    bool closedFolder = false;
};

inline void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.name;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
