// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <optional>
#include <type_traits>

// Decimal digits only (leading zeros allowed) from begin to end, after a sign
// already read, in the signed 32-bit range: the one digit scan of the minutes
// rule and the settings file's integers, which differ only in what they take
// around it.
template <class Char>
std::optional<qint32> ScanDecimalDigits(const Char* begin, const Char* end, bool negative)
{
    if (begin == end)
        return std::nullopt;
    // Unsigned throughout: the negation of the lowest value wraps by
    // definition, never by signed overflow.
    const quint64 limit = negative ? 2147483648u : 2147483647u;
    quint64 value = 0;
    for (; begin != end; ++begin) {
        const auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(*begin));
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + quint64(c - u'0');
        if (value > limit)
            return std::nullopt;
    }
    const quint32 bits = quint32(value);
    return qint32(negative ? 0u - bits : bits);
}
