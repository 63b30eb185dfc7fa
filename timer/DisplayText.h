// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

// The display text of a count of seconds: minutes ":" seconds, each part at
// least two digits, a part of zero or less shown as "00". Minutes have no
// upper limit.
QString DisplayText(qint32 countSeconds);
