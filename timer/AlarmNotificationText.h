// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

// The notification's body for a count started at setSeconds: "Time is up: 5
// minutes", "Time is up: 1 minute", and plain "Time is up" when no minutes
// were set (0, or a negative count from a hand-edited settings file).
QString AlarmNotificationBody(qint32 setSeconds);
