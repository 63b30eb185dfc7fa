// SPDX-License-Identifier: MIT
#include "settings/SettingsPath.h"

QByteArray SettingsPath(const QByteArray& executablePath)
{
    const qsizetype slash = executablePath.lastIndexOf('/');
    const qsizetype dot = executablePath.lastIndexOf('.');
    // A dot in a folder name is no extension: "/opt/my.app/clock" has dot 7, slash 11, so ".INI"
    // is appended.
    QByteArray path = dot > slash ? executablePath.left(dot) : executablePath;
    path += ".INI";
    return path;
}
