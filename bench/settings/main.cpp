// SPDX-License-Identifier: MIT
// Reads and saves a settings file whose keys stand at the end of a large
// sparse file, each operation in a child process of its own, and prints the
// wall time and the child's peak RSS next to the same operation on a small
// file. Usage: settings_bench [--in-place] [folder] [MiB ...] (default: /tmp,
// 1 64 1024). --in-place gives the file a second hard link, so each save
// rewrites it in place rather than replacing it; --keys-first puts the keys
// before the hole, so everything after them must move.

#include "settings/TIniFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::vector<QByteArray> Keys = {"WINDOW TOP",      "WINDOW LEFT",  "START RUNNING",
                                      "START MINIMIZED", "COUNT DOWN",   "CLOCK MODE",
                                      "START TIME",      "USE WAV FILE", "WAV FILE"};

bool g_keysFirst = false;

void makeFile(const QString& path, qint64 holeBytes)
{
    QByteArray keys = "\r\n[SETTINGS]\r\n";
    for (const QByteArray& key : Keys)
        keys += key + "=1\r\n";
    QFile file(path);
    const bool made =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        (g_keysFirst
             ? file.write(keys) == keys.size() && file.resize(keys.size() + holeBytes)
             : file.resize(holeBytes) && file.seek(holeBytes) && file.write(keys) == keys.size());
    if (!made) {
        std::perror("settings_bench: cannot make the file");
        std::exit(1);
    }
}

struct Result
{
    double ms;
    double peakMiB;
    bool ok;
};

// Runs the operation in a child, so its peak RSS is its own.
Result measure(const std::function<bool()>& operation)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(operation() ? 0 : 1);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {double(timer.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

bool readKeys(const QString& path)
{
    const TIniFile ini(path);
    const auto values = ini.ReadStrings("SETTINGS", Keys);
    return values.back() == QByteArray("1");
}

bool saveKeys(const QString& path)
{
    TIniFile ini(path);
    for (const QByteArray& key : Keys)
        ini.WriteString("SETTINGS", key, "22");
    ini.UpdateFile();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    bool inPlace = false;
    for (; first < argc && QByteArray(argv[first]).startsWith("--"); ++first) {
        inPlace = inPlace || QByteArray(argv[first]) == "--in-place";
        g_keysFirst = g_keysFirst || QByteArray(argv[first]) == "--keys-first";
    }
    const QString folder = QString::fromLocal8Bit(argc > first ? argv[first] : "/tmp");
    std::vector<qint64> sizes;
    for (int i = first + 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toLongLong());
    if (sizes.empty())
        sizes = {1, 64, 1024};
    const QString path = folder + QStringLiteral("/settings_bench.INI");
    const QString twin = folder + QStringLiteral("/settings_bench.twin.INI");

    std::printf("| file | read: time | read: peak RSS | save: time | save: peak RSS |\n");
    std::printf("|---|---|---|---|---|\n");
    sizes.insert(sizes.begin(), 0);
    for (const qint64 mib : sizes) {
        makeFile(path, mib << 20);
        QFile::remove(twin);
        if (inPlace &&
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()) != 0) {
            std::perror("settings_bench: cannot link the file");
            return 1;
        }
        const Result read = measure([&] { return readKeys(path); });
        const Result saved = measure([&] { return saveKeys(path); });
        const qint64 size = QFile(path).size();
        std::printf("| %s | %.1f ms%s | %.1f MiB | %.1f ms%s | %.1f MiB |\n",
                    mib == 0 ? qPrintable(QStringLiteral("%1 bytes").arg(size))
                             : qPrintable(QStringLiteral("%1 MiB").arg(mib)),
                    read.ms, read.ok ? "" : " (failed)", read.peakMiB, saved.ms,
                    saved.ok ? "" : " (failed)", saved.peakMiB);
        std::fflush(stdout);
    }
    QFile::remove(path);
    QFile::remove(twin);
    return 0;
}
