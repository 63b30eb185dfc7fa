// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Strict conversion of the minutes text: an optional sign, then decimal
// digits only (leading zeros allowed), in the signed 32-bit range.
std::optional<qint32> StrToInt(const QString& text);

// Removes every character with a code of 32 or less from both ends.
QString TrimControl(const QString& text);
