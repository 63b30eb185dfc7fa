// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Lookup in a version block in the Windows layout: nodes of wLength,
// wValueLength, wType and a zero-terminated UTF-16LE key, each part aligned
// to 32 bits from the start of the block, children after the value.
class VersionBlock
{
public:
    // The text of the node at a path such as "StringFileInfo\040904E4\FileVersion",
    // taken up to its terminating zero; keys match without regard to ASCII case.
    // Empty when a node on the way is missing or does not fit in its parent.
    static std::optional<QString> queryText(QByteArrayView block, QStringView path);
};
