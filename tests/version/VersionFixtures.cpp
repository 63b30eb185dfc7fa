// SPDX-License-Identifier: MIT
#include "VersionFixtures.h"

#include <QFile>
#include <QtEndian>

// Builds version blocks with the project's own writer and offers the tools to find and change
// single nodes in them. A test takes a block, locates a node by its key with nodeOffset() and
// edits its 16-bit fields through get16() and put16(), which use little-endian order and check no
// bounds. The entries come in a fixed order on which tests that compare by position or drop the
// last one depend.
VersionFixtures::Strings VersionFixtures::tenEntries()
{
    return {{"CompanyName", "Fixture Company"},
            {"FileDescription", "Fixture description"},
            {"FileVersion", "1.0.1.0"},
            {"InternalName", "fixture"},
            {"LegalCopyright", "Copyright (C) Fixture"},
            {"LegalTrademarks", "Fixture trademarks"},
            {"OriginalFilename", "fixture.exe"},
            {"ProductName", "Fixture Product"},
            {"ProductVersion", "1.0.1.0"},
            {"Comments", "Fixture comments"}};
}

// The key must be eight hex digits, because its halves also become the translation: "040904E4"
// gives 0x0409 and 0x04E4. std::stoul throws when a half doesn't start with a number.
QByteArray VersionFixtures::block(const std::string& tableKey, const Strings& strings)
{
    VersionBlockWriter writer;
    writer.setFileVersion({1, 0, 1, 0});
    writer.setProductVersion({1, 0, 1, 0});
    writer.addStringTable({tableKey, strings});
    writer.addTranslation(
        static_cast<std::uint16_t>(std::stoul(tableKey.substr(0, 4), nullptr, 16)),
        static_cast<std::uint16_t>(std::stoul(tableKey.substr(4), nullptr, 16)));
    return bytes(writer.build());
}

QByteArray VersionFixtures::bytes(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

std::vector<std::uint8_t> VersionFixtures::vector(const QByteArray& b)
{
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

qsizetype VersionFixtures::nodeOffset(const QByteArray& block, const QString& key)
{
    QByteArray pattern;
    // With the closing zero in the pattern, a key that merely begins with the name doesn't match.
    const QString terminated = key + QChar(0);
    for (QChar c : terminated) {
        pattern.append(static_cast<char>(c.unicode() & 0xFF));
        pattern.append(static_cast<char>(c.unicode() >> 8));
    }
    // Nodes start on 32-bit boundaries, so the key sits at 4n + 6.
    for (qsizetype at = block.indexOf(pattern); at >= 0; at = block.indexOf(pattern, at + 1)) {
        // Texts start on a 32-bit boundary as well, so one that equals the name has a remainder of
        // 0 and is passed over.
        if (at % 4 == 2 && at >= 6)
            return at - 6;
    }
    return -1;
}

void VersionFixtures::put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + at);
}

quint16 VersionFixtures::get16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

bool VersionFixtures::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A file of the same name is replaced, and a partial write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
