/*
 * Probes the bare name and then one candidate per directory with FileExists, where the first hit
 * wins, and cuts the file-name part off a path.
 */
#include "about/FileSearch.h"

#include "platform/FileExists.h"

QString FileSearch(const QString& name, const QString& dirList)
{
    if (FileExists(name))
        return name;
    const QChar separator = QLatin1Char(';');
    qsizetype pos = 0;
    const qsizetype length = dirList.size();
    while (true) {
        // An empty entry would become "/" plus the name, so runs of separators are skipped: ";;/a"
        // probes nothing but "/a/" plus the name.
        while (pos < length && dirList.at(pos) == separator)
            ++pos;
        if (pos >= length)
            return QString();
        qsizetype end = dirList.indexOf(separator, pos);
        if (end < 0)
            end = length;
        QString candidate = dirList.mid(pos, end - pos);
        pos = end;
        if (!candidate.endsWith(QLatin1Char('/')))
            candidate += QLatin1Char('/');
        candidate += name;
        if (FileExists(candidate))
            return candidate;
    }
}

QString ExtractFileName(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so the cut starts at 0.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
