// SPDX-License-Identifier: MIT
#include "settings/SettingsLog.h"

// Defines the settings log category; by default only warnings and worse pass.
Q_LOGGING_CATEGORY(lcVornicSettings, "vornic.settings", QtWarningMsg)
