// SPDX-License-Identifier: MIT
#include "timer/StrToInt.h"

#include "base/DecimalDigits.h"

std::optional<qint32> StrToInt(const QString& text)
{
    const auto* p = text.utf16();
    const auto* end = p + text.size();
    bool negative = false;
    if (p != end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    // A lone sign or empty text arrives here with p == end, so the scan decides what a number
    // without digits means.
    return ScanDecimalDigits(p, end, negative);
}

QString TrimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    // begin bounds this loop, so text of blanks only ends as an empty string, which StartNew
    // ignores.
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
