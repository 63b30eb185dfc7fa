// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// A node's wLength is 16 bits, so a whole version block never needs more.
inline constexpr quint32 kMaxVersionDataSize = 64 * 1024;

// Where a file keeps its version data: a byte range checked against the file.
struct VersionDataLocation
{
    quint64 offset = 0;
    quint32 size = 0;
};
