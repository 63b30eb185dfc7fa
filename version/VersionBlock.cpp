// SPDX-License-Identifier: MIT
#include "version/VersionBlock.h"

#include <QtEndian>

#include <string>

namespace {

// Looks up one text in a version block by walking its tree of nodes from the root at offset 0.
// Each path part picks a child of the node found so far: findChild parses the siblings one after
// another and compares keys. Offsets count from the start of the block, so the 4-byte alignment
// holds at every depth, and each node is checked against its parent's end before its key is read.
constexpr qsizetype kNodeHeaderSize = 6;
constexpr quint16 kTypeText = 1;
constexpr qsizetype kMaxPathParts = 8;

struct Node
{
    qsizetype begin = 0;
    qsizetype end = 0; // begin + wLength, never past the parent's end
    quint16 valueLength = 0;
    quint16 type = 0;
    qsizetype keyBegin = 0;
    qsizetype keyUnits = 0;
    qsizetype valueBegin = 0;
    qsizetype childrenBegin = 0;
};

// Rounds up to a multiple of 4: 37 becomes 40, and 40 stays 40.
qsizetype align4(qsizetype offset)
{
    return (offset + 3) & ~qsizetype(3);
}

quint16 unitAt(QByteArrayView block, qsizetype offset)
{
    return qFromLittleEndian<quint16>(block.data() + offset);
}

// Only the header and key are sure to lie inside a returned node. valueBegin and childrenBegin are
// computed from its fields and may pass its end, so callers compare them with end before reading.
std::optional<Node> parseNode(QByteArrayView block, qsizetype begin, qsizetype limit)
{
    if (begin > limit || limit - begin < kNodeHeaderSize)
        return std::nullopt;
    const quint16 length = unitAt(block, begin);
    if (length < kNodeHeaderSize || length > limit - begin)
        return std::nullopt;
    Node node;
    node.begin = begin;
    node.end = begin + length;
    node.valueLength = unitAt(block, begin + 2);
    node.type = unitAt(block, begin + 4);
    node.keyBegin = begin + kNodeHeaderSize;
    qsizetype at = node.keyBegin;
    while (true) {
        if (node.end - at < 2)
            return std::nullopt; // the key has no terminating zero inside the node
        if (unitAt(block, at) == 0)
            break;
        at += 2;
    }
    node.keyUnits = (at - node.keyBegin) / 2;
    node.valueBegin = align4(at + 2);
    // Text values count UTF-16 units, so a length of 5 spans 10 bytes; other types count bytes.
    const qsizetype valueBytes =
        node.type == kTypeText ? qsizetype(node.valueLength) * 2 : qsizetype(node.valueLength);
    node.childrenBegin = align4(node.valueBegin + valueBytes);
    return node;
}

bool keyMatches(QByteArrayView block, const Node& node, QStringView name)
{
    if (node.keyUnits != name.size())
        return false;
    for (qsizetype i = 0; i < node.keyUnits; ++i) {
        char16_t a = unitAt(block, node.keyBegin + 2 * i);
        char16_t b = name.at(i).unicode();
        if (a >= u'a' && a <= u'z')
            a -= u'a' - u'A';
        if (b >= u'a' && b <= u'z')
            b -= u'a' - u'A';
        if (a != b)
            return false;
    }
    return true;
}

std::optional<Node> findChild(QByteArrayView block, const Node& parent, QStringView name)
{
    // Every child takes at least 8 bytes, so this ends within the parent.
    qsizetype at = parent.childrenBegin;
    while (at < parent.end) {
        const auto child = parseNode(block, at, parent.end);
        // Without a valid length the next sibling cannot be found, so one malformed child ends the
        // search.
        if (!child)
            return std::nullopt;
        if (keyMatches(block, *child, name))
            return child;
        at = align4(child->end);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> VersionBlock::queryText(QByteArrayView block, QStringView path)
{
    auto node = parseNode(block, 0, block.size());
    if (!node)
        return std::nullopt;
    qsizetype parts = 0;
    // The root's own key is never compared; the first part already names one of its children.
    for (const QStringView part : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        if (++parts > kMaxPathParts)
            return std::nullopt;
        node = findChild(block, *node, part);
        if (!node)
            return std::nullopt;
    }
    if (parts == 0)
        return std::nullopt;
    // An entry that exists without a value gives an empty string, which callers can tell from a
    // missing one.
    if (node->valueLength == 0)
        return QString();
    if (node->end - node->valueBegin < 2)
        return std::nullopt; // a value that lies outside its node

    // The value length is not trusted for the text: some writers count bytes,
    // others units. The text ends at its zero or at the end of the node.
    std::u16string text;
    for (qsizetype at = node->valueBegin; node->end - at >= 2; at += 2) {
        const char16_t unit = unitAt(block, at);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
