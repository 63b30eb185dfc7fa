// SPDX-License-Identifier: MIT
#include "timer/DisplayText.h"

namespace {

QString partText(qint32 part)
{
    if (part <= 0)
        return QStringLiteral("00");
    if (part < 10)
        return QLatin1Char('0') + QString::number(part);
    return QString::number(part);
}

} // namespace

QString DisplayText(qint32 countSeconds)
{
    // C++ division truncates toward zero, so a negative count gives parts <= 0.
    return partText(countSeconds / 60) + QLatin1Char(':') + partText(countSeconds % 60);
}
