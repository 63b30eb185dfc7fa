// SPDX-License-Identifier: MIT
#pragma once

#include "VersionBlockWriter.h"

#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Version blocks and files for the tests, built by our own writers.
class VersionFixtures
{
public:
    using Strings = std::vector<std::pair<std::string, std::string>>;

    // The ten entries with texts of their own, FileVersion "1.0.1.0".
    static Strings tenEntries();
    static QByteArray block(const std::string& tableKey, const Strings& strings);
    static QByteArray standardBlock() { return block("040904E4", tenEntries()); }

    static QByteArray bytes(const std::vector<std::uint8_t>& v);
    static std::vector<std::uint8_t> vector(const QByteArray& b);

    // The offset of the node whose key is the given name; -1 when absent.
    static qsizetype nodeOffset(const QByteArray& block, const QString& key);
    static void put16(QByteArray& bytes, qsizetype at, quint16 value);
    static quint16 get16(const QByteArray& bytes, qsizetype at);

    static bool writeFile(const QString& path, const QByteArray& bytes);
};

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
