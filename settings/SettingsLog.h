// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// How saves of the settings file go: the way each one takes, its lock, a
// journal rolled back. Off unless QT_LOGGING_RULES="vornic.*=true" (or
// "vornic.settings.debug=true") turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcVornicSettings)
