// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The string table entries of a file's version data, or "Not defined".
struct TFileVersionInfo
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
};

// All ten fields from the file's 040904E4 string table, read afresh.
TFileVersionInfo LoadVersionInfo(const QString& fileName);

// The FileVersion entry of the running executable.
QString GetAppVersion();
QString GetAppVersion(const QString& executablePath);
