// SPDX-License-Identifier: MIT
// Saves a settings file over and over, each save a complete generation of
// all nine keys, until it is killed or has made the number of saves given.
// Prints each committed generation.
//
//     settings_saver <path> <last generation> [saves]

#include "settings/TIniFile.h"
#include "tests/reliability/Generation.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <exception>

namespace {

void save(const QString& path, qint32 generation)
{
    TIniFile ini(path);
    for (const auto& [key, value] : generationKeys(generation))
        ini.WriteString("SETTINGS", key, value);
    ini.UpdateFile();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    qint32 generation = QByteArray(argv[2]).toInt();
    const qint64 saves = argc > 3 ? QByteArray(argv[3]).toLongLong() : -1;
    for (qint64 done = 0; saves < 0 || done < saves; ++done) {
        try {
            save(path, ++generation);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
    return 0;
}
