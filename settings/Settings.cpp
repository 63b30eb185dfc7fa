// SPDX-License-Identifier: MIT
#include "settings/Settings.h"

#include "settings/IniInteger.h"
#include "settings/TIniFile.h"

#include <QFile>

#include <vector>

namespace {

// Turns the nine keys of one INI section into typed optional fields and back. Reading fetches all
// the values in a single call and then converts them by kind; writing collects the filled fields
// in a TIniFile and commits them together. The QString overloads only encode the path and hand on
// to the byte versions.
const QByteArray Section("SETTINGS");
const QByteArray Missing("ERROR");
const QByteArray Yes("YES");
const QByteArray No("NO");

// The keys, in the order they are read and written.
namespace Key {
// These values index both KeyNames and the vector ReadStrings returns, so the two lists must keep
// the same order: CountDown is 4, and KeyNames[4] is "COUNT DOWN".
enum : size_t {
    WindowTop,
    WindowLeft,
    StartRunning,
    StartMinimized,
    CountDown,
    ClockMode,
    StartTime,
    UseWavFile,
    WavFile
};
} // namespace Key
const std::vector<QByteArray> KeyNames = {"WINDOW TOP",      "WINDOW LEFT",  "START RUNNING",
                                          "START MINIMIZED", "COUNT DOWN",   "CLOCK MODE",
                                          "START TIME",      "USE WAV FILE", "WAV FILE"};

} // namespace

std::optional<qint32> Settings::StartMinutes() const
{
    return ParseIniInteger(StartTime.value_or(QByteArray()));
}

Settings ReadSettings(const QString& path)
{
    return ReadSettings(QFile::encodeName(path));
}

Settings ReadSettings(const QByteArray& nativePath)
{
    const TIniFile ini(nativePath);
    // All keys in one pass: the file may be large.
    std::vector<std::optional<QByteArray>> values = ini.ReadStrings(Section, KeyNames);
    for (std::optional<QByteArray>& value : values) {
        // The match is exact: "ERROR" becomes empty, "error" stays a value. A key already empty
        // compares unequal and passes through.
        if (value == Missing)
            value.reset();
    }
    // Text that does not parse gives an empty field too, so writing the result back leaves that
    // line alone.
    const auto integer = [&](size_t key) -> std::optional<qint32> {
        return values[key] ? ParseIniInteger(*values[key]) : std::nullopt;
    };
    // Case counts: "no" or "0" reads as true, and a later write turns it into "YES".
    const auto unlessNo = [&](size_t key) -> std::optional<bool> {
        return values[key] ? std::optional<bool>(*values[key] != No) : std::nullopt;
    };

    Settings settings;
    settings.WindowTop = integer(Key::WindowTop);
    settings.WindowLeft = integer(Key::WindowLeft);
    settings.StartRunning = unlessNo(Key::StartRunning);
    settings.StartMinimized = unlessNo(Key::StartMinimized);
    settings.CountDown = unlessNo(Key::CountDown);
    // Without this check a missing key would read as false and be written as "NO".
    if (values[Key::ClockMode])
        settings.ClockMode = *values[Key::ClockMode] == Yes;
    settings.StartTime = values[Key::StartTime];
    settings.UseWavFile = unlessNo(Key::UseWavFile);
    settings.WavFile = values[Key::WavFile];
    return settings;
}

void WriteSettings(const QString& path, const Settings& settings,
                   const std::optional<LockWait>& wait)
{
    WriteSettings(QFile::encodeName(path), settings, wait);
}

void WriteSettings(const QByteArray& nativePath, const Settings& settings,
                   const std::optional<LockWait>& wait)
{
    // With every field empty nothing is collected, and UpdateFile() returns without touching the
    // file.
    TIniFile ini(nativePath);
    if (wait)
        ini.SetLockWait(wait->deadline, wait->cancelled);
    const auto integer = [&](size_t key, const std::optional<qint32>& value) {
        if (value)
            ini.WriteInteger(Section, KeyNames[key], *value);
    };
    const auto yesNo = [&](size_t key, const std::optional<bool>& value) {
        if (value)
            ini.WriteString(Section, KeyNames[key], *value ? Yes : No);
    };
    // A value of "ERROR" is written as it stands but reads back as empty.
    const auto text = [&](size_t key, const std::optional<QByteArray>& value) {
        if (value)
            ini.WriteString(Section, KeyNames[key], *value);
    };

    integer(Key::WindowTop, settings.WindowTop);
    integer(Key::WindowLeft, settings.WindowLeft);
    yesNo(Key::StartRunning, settings.StartRunning);
    yesNo(Key::StartMinimized, settings.StartMinimized);
    yesNo(Key::CountDown, settings.CountDown);
    yesNo(Key::ClockMode, settings.ClockMode);
    text(Key::StartTime, settings.StartTime);
    yesNo(Key::UseWavFile, settings.UseWavFile);
    text(Key::WavFile, settings.WavFile);

    // Committed here rather than in the destructor, so a failure reaches the caller.
    ini.UpdateFile();
}
