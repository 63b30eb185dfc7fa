// Any bytes as a settings file: reading must not fail, and a write must read
// back while every other key keeps its value.

#include "settings/TIniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

const char* const Sections[] = {"SETTINGS", "other"};
const char* const Keys[] = {"WINDOW TOP",
                            "WINDOW LEFT",
                            "START RUNNING",
                            "START MINIMIZED",
                            "COUNT DOWN",
                            "CLOCK MODE",
                            "START TIME",
                            "USE WAV FILE",
                            "WAV FILE",
                            "x",
                            ""};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// A value that reads back as written: no line breaks, no blanks at either
// end, within the read limit.
QByteArray valueFrom(const QByteArray& input)
{
    QByteArray value = input.right(std::min<qsizetype>(input.size(), 64));
    value.replace('\r', 'r').replace('\n', 'n');
    while (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove(0, 1);
    while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
        value.chop(1);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each run commits with fsync; a memory file system keeps that cheap.
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/ini_fuzz-XXXXXX")
                                 : QString());
    const QString path = dir.filePath(QStringLiteral("fuzz.INI"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(input) == input.size());
    }

    std::vector<QByteArray> before;
    {
        const TIniFile ini(path);
        for (const char* section : Sections) {
            for (const char* key : Keys) {
                before.push_back(ini.ReadString(section, key, "\x01missing"));
                check(before.back().size() <= TIniFile::MaxValueLength ||
                      before.back() == "\x01missing");
                ini.ReadInteger(section, key, 0);
            }
        }
    }

    const size_t sectionCount = std::size(Sections);
    const size_t keyCount = std::size(Keys);
    const size_t target = size == 0 ? 0 : data[0] % (sectionCount * keyCount);
    const char* section = Sections[target / keyCount];
    const char* key = Keys[target % keyCount];
    const QByteArray value = valueFrom(input);
    {
        TIniFile ini(path);
        ini.WriteString(section, key, value);
        check(ini.ReadString(section, key, "\x01missing") == value);
        ini.UpdateFile();
    }

    const TIniFile reread(path);
    size_t i = 0;
    for (const char* s : Sections) {
        for (const char* k : Keys) {
            const QByteArray now = reread.ReadString(s, k, "\x01missing");
            check(i == target ? now == value : now == before[i]);
            ++i;
        }
    }
    return 0;
}
