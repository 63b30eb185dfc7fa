// SPDX-License-Identifier: MIT
// Any bytes as a settings file, and any bytes as the nine values of a whole
// save: reading must not fail, every value must read back as stored, no
// other key may change, no value may add lines, and saving the same values
// again must leave the same bytes.

#include "settings/TIniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<QByteArray> SettingsKeys = {"WINDOW TOP",      "WINDOW LEFT",  "START RUNNING",
                                              "START MINIMIZED", "COUNT DOWN",   "CLOCK MODE",
                                              "START TIME",      "USE WAV FILE", "WAV FILE"};
// Keys no save writes, in the saved section and in another.
const std::vector<QByteArray> OtherKeys = {"x", "", "WAV", "START  TIME"};
const QByteArray OtherSection("other");

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// What a written value reads back as: no line breaks, no blanks at either
// end, cut to the read limit, without one pair of matching quotes around it.
QByteArray storedAs(QByteArray value)
{
    value.removeIf([](char c) { return c == '\r' || c == '\n'; });
    qsizetype b = 0;
    qsizetype e = value.size();
    while (b < e && (value[b] == ' ' || value[b] == '\t'))
        ++b;
    while (e > b && (value[e - 1] == ' ' || value[e - 1] == '\t'))
        --e;
    value = value.mid(b, e - b).left(TIniFile::MaxValueLength);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

qsizetype lineBreakBytes(const QByteArray& bytes)
{
    return bytes.count('\r') + bytes.count('\n');
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

void save(const QString& path, const std::vector<QByteArray>& values)
{
    TIniFile ini(path);
    for (size_t i = 0; i < SettingsKeys.size(); ++i)
        ini.WriteString("SETTINGS", SettingsKeys[i], values[i]);
    ini.UpdateFile();
}

std::vector<std::optional<QByteArray>> readAll(const TIniFile& ini, const QByteArray& section,
                                               const std::vector<QByteArray>& keys)
{
    const auto values = ini.ReadStrings(section, keys);
    check(values.size() == keys.size());
    for (const auto& value : values)
        check(!value || value->size() <= TIniFile::MaxValueLength);
    // One key alone reads the same as all at once.
    const size_t one = size_t(values.size() - 1);
    check(ini.ReadString(section, keys[one], "\x01missing") == values[one].value_or("\x01missing"));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each save syncs; a memory file system keeps that cheap.
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/ini_fuzz-XXXXXX")
                                 : QString());
    const QString path = dir.filePath(QStringLiteral("fuzz.INI"));

    FuzzedDataProvider provider(data, size);
    std::vector<QByteArray> values;
    for (size_t i = 0; i < SettingsKeys.size(); ++i)
        values.push_back(QByteArray::fromStdString(provider.ConsumeRandomLengthString(3100)));
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray old = QByteArray::fromStdString(rest);
    writeFile(path, old);

    std::vector<std::optional<QByteArray>> otherBefore;
    std::vector<std::optional<QByteArray>> untouchedBefore;
    {
        const TIniFile ini(path);
        readAll(ini, "SETTINGS", SettingsKeys);
        otherBefore = readAll(ini, OtherSection, SettingsKeys);
        untouchedBefore = readAll(ini, "SETTINGS", OtherKeys);
    }

    save(path, values);
    const QByteArray first = readFile(path);
    // At most nine new lines, a section header and a line break before it.
    check(lineBreakBytes(first) <= lineBreakBytes(old) + 2 * 11);

    {
        const TIniFile ini(path);
        const auto now = readAll(ini, "SETTINGS", SettingsKeys);
        for (size_t i = 0; i < SettingsKeys.size(); ++i)
            check(now[i] == storedAs(values[i]));
        check(readAll(ini, OtherSection, SettingsKeys) == otherBefore);
        check(readAll(ini, "SETTINGS", OtherKeys) == untouchedBefore);
    }

    save(path, values);
    check(readFile(path) == first);
    return 0;
}
