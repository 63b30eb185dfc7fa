// SPDX-License-Identifier: MIT
#include "settings/SettingsPath.h"

QString SettingsPath(const QString& executablePath)
{
    const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = executablePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? executablePath.left(dot) : executablePath;
    return stem + QStringLiteral(".INI");
}

QByteArray SettingsPath(const QByteArray& executablePath)
{
    const qsizetype slash = executablePath.lastIndexOf('/');
    const qsizetype dot = executablePath.lastIndexOf('.');
    const QByteArray stem = dot > slash ? executablePath.left(dot) : executablePath;
    return stem + ".INI";
}
