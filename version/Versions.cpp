// SPDX-License-Identifier: MIT
#include "version/Versions.h"

#include "version/VersionBlock.h"
#include "version/VersionDataReader.h"

#include <QCoreApplication>

#include <memory>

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

TFileVersionInfo LoadVersionInfo(const QString& fileName)
{
    quint32 size = 0;
    std::unique_ptr<char[]> block;
    LoadVersionBlock(fileName, size, block);

    const char* b = block.get();
    TFileVersionInfo info;
    info.CompanyName = QueryVersionString("CompanyName", size, b);
    info.FileDescription = QueryVersionString("FileDescription", size, b);
    info.FileVersion = QueryVersionString("FileVersion", size, b);
    info.InternalName = QueryVersionString("InternalName", size, b);
    info.LegalCopyright = QueryVersionString("LegalCopyright", size, b);
    info.LegalTrademarks = QueryVersionString("LegalTrademarks", size, b);
    info.OriginalFilename = QueryVersionString("OriginalFilename", size, b);
    info.ProductName = QueryVersionString("ProductName", size, b);
    info.ProductVersion = QueryVersionString("ProductVersion", size, b);
    info.Comments = QueryVersionString("Comments", size, b);
    return info;
}

QString GetAppVersion(const QString& executablePath)
{
    return LoadVersionInfo(executablePath).FileVersion;
}

QString GetAppVersion()
{
    return GetAppVersion(QCoreApplication::applicationFilePath());
}
