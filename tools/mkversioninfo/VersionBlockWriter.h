// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Builds a version block in the Windows layout: VS_VERSION_INFO with the
// fixed file info, a StringFileInfo node with its string tables and a
// VarFileInfo node with the translations.
class VersionBlockWriter
{
public:
    using Version = std::array<std::uint16_t, 4>;

    struct StringTable
    {
        std::string key; // language and code page in hex, e.g. "040904E4"
        std::vector<std::pair<std::string, std::string>> strings; // UTF-8 name and text
    };

    void setFileVersion(const Version& version) { m_fileVersion = version; }
    void setProductVersion(const Version& version) { m_productVersion = version; }
    void addStringTable(StringTable table) { m_tables.push_back(std::move(table)); }
    void addTranslation(std::uint16_t language, std::uint16_t codePage);

    // Throws std::invalid_argument for text that is no UTF-8 or a node that
    // outgrows its 16-bit length.
    std::vector<std::uint8_t> build() const;

    static std::u16string utf8ToUtf16(const std::string& text);

private:
    Version m_fileVersion{};
    Version m_productVersion{};
    std::vector<StringTable> m_tables;
    std::vector<std::uint32_t> m_translations;
};
