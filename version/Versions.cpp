// SPDX-License-Identifier: MIT
#include "version/Versions.h"

#include "version/VersionBlock.h"
#include "version/VersionDataReader.h"

#include <QCoreApplication>

#include <memory>

// Reads a file's version strings into one global record. LoadVersionInfo fetches the block once,
// looks up each entry in it and then frees it; GetAppVersion goes the same way and returns one
// field. Every load overwrites the whole record, so asking for the application's version also
// replaces what was loaded from another file before.
TFileVersionInfo VersionInfo;

namespace {

const QString kNotDefined = QStringLiteral("Not defined");

void LoadVersionBlock(const QString& fileName, quint32& size, std::unique_ptr<char[]>& block)
{
    size = VersionDataReader::dataSize(fileName);
    if (size == 0)
        return;
    block = std::make_unique<char[]>(size);
    // A size of 0 marks the load as failed, even though the buffer stays allocated.
    if (!VersionDataReader::readData(fileName, size, block.get()))
        size = 0;
}

QString QueryVersionString(const char* entry, quint32 size, const char* block)
{
    QString result = kNotDefined;
    // With size 0 the block may be null, so it is not touched and the default stands.
    if (size > 0) {
        const QString path = QStringLiteral("StringFileInfo\\040904E4\\") + QLatin1String(entry);
        // An entry present but empty replaces the default with an empty string.
        if (auto text = VersionBlock::queryText(QByteArrayView(block, size), path))
            result = *text;
    }
    return result;
}

} // namespace

void LoadVersionInfo(const QString& fileName)
{
    quint32 size = 0;
    std::unique_ptr<char[]> block;
    LoadVersionBlock(fileName, size, block);

    const char* b = block.get();
    VersionInfo.CompanyName = QueryVersionString("CompanyName", size, b);
    VersionInfo.FileDescription = QueryVersionString("FileDescription", size, b);
    VersionInfo.FileVersion = QueryVersionString("FileVersion", size, b);
    VersionInfo.InternalName = QueryVersionString("InternalName", size, b);
    VersionInfo.LegalCopyright = QueryVersionString("LegalCopyright", size, b);
    VersionInfo.LegalTrademarks = QueryVersionString("LegalTrademarks", size, b);
    VersionInfo.OriginalFilename = QueryVersionString("OriginalFilename", size, b);
    VersionInfo.ProductName = QueryVersionString("ProductName", size, b);
    VersionInfo.ProductVersion = QueryVersionString("ProductVersion", size, b);
    VersionInfo.Comments = QueryVersionString("Comments", size, b);

    block.reset();
}

QString GetAppVersion(const QString& executablePath)
{
    LoadVersionInfo(executablePath);
    return VersionInfo.FileVersion;
}

QString GetAppVersion()
{
    return GetAppVersion(QCoreApplication::applicationFilePath());
}
