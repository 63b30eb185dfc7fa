#include "platform/ProcessExecutablePath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProcessExecutablePath::executablePath() const
{
    // Reads /proc/self/exe on Linux, which is already the resolved path.
    const QString path = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
