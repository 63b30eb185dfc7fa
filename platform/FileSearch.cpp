// SPDX-License-Identifier: MIT
#include "platform/FileSearch.h"

#include "platform/FileExists.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

QByteArray FileSearch(const QByteArray& name, const QList<QByteArray>& dirs)
{
    if (FileExists(name))
        return name;
    for (const QByteArray& dir : dirs) {
        if (dir.isEmpty())
            continue;
        QByteArray candidate = dir;
        // A folder of "/" keeps its single slash, so "/" and "a.wav" give "/a.wav".
        if (!candidate.endsWith('/'))
            candidate += '/';
        candidate += name;
        if (FileExists(candidate))
            return candidate;
    }
    return QByteArray();
}

QByteArray CurrentDirectory()
{
    QByteArray path(4096, Qt::Uninitialized);
    // Each ERANGE doubles the buffer, so the eight tries run from 4096 to 524288 bytes; a longer
    // path gives an empty result.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::getcwd(path.data(), size_t(path.size()))) {
            path.truncate(qsizetype(std::strlen(path.constData())));
            return path;
        }
        if (errno != ERANGE)
            return QByteArray();
        path.resize(path.size() * 2);
    }
    return QByteArray();
}

QString ExtractFileName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the text is taken from 0; "a/b/" gives an empty
    // string.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
