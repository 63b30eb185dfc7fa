#include "platform/FileSearch.h"

#include "platform/FileExists.h"

QString FileSearch(const QString& name, const QStringList& dirs)
{
    if (FileExists(name))
        return name;
    for (const QString& dir : dirs) {
        if (dir.isEmpty())
            continue;
        QString candidate = dir;
        if (!candidate.endsWith(QLatin1Char('/')))
            candidate += QLatin1Char('/');
        candidate += name;
        if (FileExists(candidate))
            return candidate;
    }
    return QString();
}

QString ExtractFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
