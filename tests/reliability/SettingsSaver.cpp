// SPDX-License-Identifier: MIT
// Saves a settings file over and over, each save a complete generation of
// all nine keys, until it is killed or has made the number of saves given.
// Prints each committed generation. "no-locks" makes flock and record locks
// fail as on storage without a lock service, "no-exclusion" lock files too.
//
//     settings_saver <path> <last generation> [saves [no-locks|no-exclusion]]

#include "settings/FileLock.h"
#include "settings/TIniFile.h"
#include "tests/reliability/Generation.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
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
    const QByteArray locks = argc > 4 ? QByteArray(argv[4]) : QByteArray();
    if (locks == "no-locks" || locks == "no-exclusion") {
        const bool lockFiles = locks == "no-locks";
        FileLock::SetFaultForTesting([lockFiles](FileLock::Call call) {
            if (call == FileLock::Call::Flock || call == FileLock::Call::RecordLock)
                return ENOLCK;
            return lockFiles ? 0 : EACCES;
        });
    }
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
