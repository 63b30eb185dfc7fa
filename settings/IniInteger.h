// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Integer text of the settings file: leading spaces, one optional sign, then
// hexadecimal after "$", "x", "X", "0x" or "0X" (a 32-bit pattern, so $FFFFFFFF
// is -1) or decimal in the signed 32-bit range. Anything else has no value.
std::optional<qint32> ParseIniInteger(const QByteArray& text);
