// SPDX-License-Identifier: MIT
#include "VersionBlockWriter.h"

#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedStructVersion = 0x00010000;
constexpr std::uint32_t kFileFlagsMask = 0x3F;
constexpr std::uint32_t kFileOsNtWindows32 = 0x00040004;
constexpr std::uint32_t kFileTypeApp = 1;
constexpr std::uint16_t kTypeBinary = 0;
constexpr std::uint16_t kTypeText = 1;

// Appends the low byte first whatever the host's byte order, so the block is little endian
// everywhere.
void put16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Alignment is measured from the start of the buffer, which works because the root node begins at
// offset 0.
void pad4(Bytes& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void putText(Bytes& out, const std::u16string& text)
{
    for (char16_t c : text)
        put16(out, c);
    put16(out, 0);
}

// Writes the header and key; the length is patched by endNode.
std::size_t beginNode(Bytes& out, const std::u16string& key, std::uint16_t valueLength,
                      std::uint16_t type)
{
    // Padding before the start is taken belongs to the parent's length, not to this node's or the
    // previous sibling's. The second pad aligns the value: "Translation" takes 6 + 24 = 30 bytes
    // and is padded to 32.
    pad4(out);
    const std::size_t start = out.size();
    put16(out, 0);
    put16(out, valueLength);
    put16(out, type);
    putText(out, key);
    pad4(out);
    return start;
}

// Measures from start to the current end of the buffer, so all values and children must be written
// first and inner nodes ended before outer ones.
void endNode(Bytes& out, std::size_t start)
{
    const std::size_t length = out.size() - start;
    if (length > 0xFFFF)
        throw std::invalid_argument("version block node longer than 65535 bytes");
    out[start] = static_cast<std::uint8_t>(length);
    out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

std::uint32_t high(const VersionBlockWriter::Version& v)
{
    return std::uint32_t(v[0]) << 16 | v[1];
}

std::uint32_t low(const VersionBlockWriter::Version& v)
{
    return std::uint32_t(v[2]) << 16 | v[3];
}

} // namespace

void VersionBlockWriter::addTranslation(std::uint16_t language, std::uint16_t codePage)
{
    // The language takes the low half so that put32 writes it first: 0x0409 with 0x04E4 becomes
    // 0x04E40409, stored as 09 04 E4 04.
    m_translations.push_back(std::uint32_t(codePage) << 16 | language);
}

std::vector<std::uint8_t> VersionBlockWriter::build() const
{
    Bytes out;
    // The value length of 52 is the 13 values below at 4 bytes each; the two must change together.
    const std::size_t root = beginNode(out, u"VS_VERSION_INFO", 52, kTypeBinary);
    for (std::uint32_t v : {kFixedSignature, kFixedStructVersion, high(m_fileVersion),
                            low(m_fileVersion), high(m_productVersion), low(m_productVersion),
                            kFileFlagsMask, 0u, kFileOsNtWindows32, kFileTypeApp, 0u, 0u, 0u})
        put32(out, v);

    if (!m_tables.empty()) {
        const std::size_t info = beginNode(out, u"StringFileInfo", 0, kTypeText);
        for (const StringTable& table : m_tables) {
            const std::size_t node = beginNode(out, utf8ToUtf16(table.key), 0, kTypeText);
            for (const auto& [name, text] : table.strings) {
                const std::u16string value = utf8ToUtf16(text);
                // Checked before the cast below, which would otherwise wrap the length silently.
                // The longest text that passes has 65534 units.
                if (value.size() + 1 > 0xFFFF)
                    throw std::invalid_argument("version string too long: " + name);
                // The value length counts UTF-16 units with the terminating zero.
                const std::size_t entry =
                    beginNode(out, utf8ToUtf16(name), static_cast<std::uint16_t>(value.size() + 1),
                              kTypeText);
                putText(out, value);
                endNode(out, entry);
            }
            endNode(out, node);
        }
        endNode(out, info);
    }

    if (!m_translations.empty()) {
        const std::size_t info = beginNode(out, u"VarFileInfo", 0, kTypeText);
        // Binary values count bytes, not units as text does. If the cast wraps, the node is also
        // over 65535 bytes, so endNode throws.
        const std::size_t var =
            beginNode(out, u"Translation", static_cast<std::uint16_t>(4 * m_translations.size()),
                      kTypeBinary);
        for (std::uint32_t t : m_translations)
            put32(out, t);
        endNode(out, var);
        endNode(out, info);
    }
    // The length is set before the final padding, so the returned block can be up to three bytes
    // longer than its root says.
    endNode(out, root);
    pad4(out);
    return out;
}

// Decodes one code point per round and rejects malformed input instead of replacing it. Empty text
// gives an empty string.
std::u16string VersionBlockWriter::utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            throw std::invalid_argument("text is not UTF-8: " + text);
        }
        // The remaining count includes the lead byte, so it must exceed extra; this keeps the loop
        // below inside the text.
        if (text.size() - i <= extra)
            throw std::invalid_argument("text is not UTF-8: " + text);
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                throw std::invalid_argument("text is not UTF-8: " + text);
            code = code << 6 | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past Unicode's end and encoded surrogates. The bytes C0
        // 80 decode to 0, below the 0x80 that a two-byte form needs.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw std::invalid_argument("text is not UTF-8: " + text);
        // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits give
        // 0xD83D and lower ten bits 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return out;
}
