// SPDX-License-Identifier: MIT
#pragma once

#include "settings/FileLock.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The nine keys of the settings file's [SETTINGS] section as values. An
// empty field is a key the file does not hold (or holds as "ERROR", which is
// what a missing key always read as); written, an empty field leaves the
// file's line as it is.
struct Settings
{
    // Not a whole number reads as empty.
    std::optional<qint32> WindowTop;
    std::optional<qint32> WindowLeft;
    // Anything but "NO" is true.
    std::optional<bool> StartRunning;
    std::optional<bool> StartMinimized;
    std::optional<bool> CountDown;
    // Only "YES" is true.
    std::optional<bool> ClockMode;
    // The minutes as written; see StartMinutes().
    std::optional<QByteArray> StartTime;
    // Anything but "NO" is true.
    std::optional<bool> UseWavFile;
    // The name's bytes as they stand in the file, whatever the encoding.
    std::optional<QByteArray> WavFile;

    // START TIME as a whole number, if it is one.
    std::optional<qint32> StartMinutes() const;

    bool operator==(const Settings&) const = default;
};

// All keys in one pass over the file; a missing or unreadable file gives
// empty fields.
Settings ReadSettings(const QString& path);
// The path in the file system's own bytes.
Settings ReadSettings(const QByteArray& nativePath);

// Writes the fields in the keys' order and commits the file; throws
// EIniFileException when it cannot be written. `wait` bounds the wait for
// another program's lock (TIniFile's own limit when empty).
void WriteSettings(const QString& path, const Settings& settings,
                   const std::optional<LockWait>& wait = std::nullopt);
void WriteSettings(const QByteArray& nativePath, const Settings& settings,
                   const std::optional<LockWait>& wait = std::nullopt);
