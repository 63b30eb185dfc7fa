// SPDX-License-Identifier: MIT
#include "platform/FileExists.h"

#include <QFileInfo>

#include <sys/stat.h>

bool FileExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    return info.exists() && !info.isDir();
}

bool FileExists(const QByteArray& nativeName)
{
    // A zero byte would cut the name short.
    if (nativeName.isEmpty() || nativeName.contains('\0'))
        return false;
    struct stat st = {};
    return ::stat(nativeName.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}
