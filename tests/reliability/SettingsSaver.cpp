// Saves a settings file over and over, each save a complete generation of
// all nine keys, until it is killed. Prints each committed generation.

#include "settings/TIniFile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace {

void save(const QString& path, qint32 generation)
{
    const QByteArray g = QByteArray::number(generation);
    const QByteArray flag = generation % 2 ? "YES" : "NO";
    TIniFile ini(path);
    ini.WriteInteger("SETTINGS", "WINDOW TOP", generation);
    ini.WriteInteger("SETTINGS", "WINDOW LEFT", generation);
    ini.WriteString("SETTINGS", "START RUNNING", flag);
    ini.WriteString("SETTINGS", "START MINIMIZED", flag);
    ini.WriteString("SETTINGS", "COUNT DOWN", flag);
    ini.WriteString("SETTINGS", "CLOCK MODE", flag);
    ini.WriteString("SETTINGS", "START TIME", g);
    ini.WriteString("SETTINGS", "USE WAV FILE", flag);
    // A long value makes each write take long enough to be cut by a kill.
    ini.WriteString("SETTINGS", "WAV FILE",
                    "/gen-" + g + '-' + QByteArray(1500 + generation % 500, 'x'));
    ini.UpdateFile();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    qint32 generation = QByteArray(argv[2]).toInt();
    for (;;) {
        save(path, ++generation);
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
}
