// SPDX-License-Identifier: MIT
// Times the PE version reader on a crafted PE32 image: N sections with the
// resource section listed last, and a root resource directory of M type
// entries with the version type as the last one, so that every section and
// every entry is looked at. Prints one line per run:
//   sections types bytes buffer_ms file_ms found
// buffer_ms is the lookup in memory (the median of the runs), file_ms the
// whole size query on the file (VersionDataReader::dataSize, which opens it).
//
//   pe_versions_bench [--sections N] [--types M] [--runs R] [--keep FILE]
#include "version/PeVersionResourceFinder.h"
#include "version/VersionBufferSource.h"
#include "version/VersionDataReader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Stores v little-endian whatever the host's byte order, as PE fields require. The offset is in
// bytes and unchecked, so the caller keeps the whole field inside b.
void put16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

// Lays out headers, section table and resource tree in one zero-filled buffer, so fields not
// written stay 0. Both counts must be 1 to 65535: they are stored in 16 bits, and with 0 no last
// section or last type entry would be written.
QByteArray craft(quint32 sections, quint32 types)
{
    constexpr qsizetype kPe = 0x40;
    constexpr qsizetype kOptional = kPe + 24;
    constexpr qsizetype kOptionalSize = 224;
    const qsizetype table = kOptional + kOptionalSize;
    // Rounds the end of the section table up to the next 4 KiB: with one section, 312 + 40 = 352
    // becomes 4096.
    const qsizetype resources = (table + qsizetype(sections) * 40 + 0xFFF) & ~qsizetype(0xFFF);
    const qsizetype root = 0;
    // Offsets from here to data are relative to the resource section. A directory is a 16-byte
    // header plus 8 bytes per entry, so a one-entry directory takes 24; with types = 1, names is
    // 24, languages 48, dataEntry 72 and data 88.
    const qsizetype names = 16 + qsizetype(types) * 8;
    const qsizetype languages = names + 24;
    const qsizetype dataEntry = languages + 24;
    const qsizetype data = dataEntry + 16;
    const quint32 dataSize = 0x100;
    const qsizetype resourceSize = data + dataSize;
    // The resource section lies above all the others.
    const quint32 resourceRva = 0x1000u * (sections + 1);

    QByteArray b(resources + resourceSize, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, kPe);
    std::memcpy(b.data() + kPe, "PE\0\0", 4);
    put16(b, kPe + 4, 0x14C);
    put16(b, kPe + 6, static_cast<quint16>(sections));
    put16(b, kPe + 20, kOptionalSize);
    put16(b, kOptional, 0x10B);
    put32(b, kOptional + 92, 16);
    // Entry 2 of the data directories is the resource one; it holds an RVA, which a reader must
    // map through the section table to reach the file offset.
    put32(b, kOptional + 96 + 2 * 8, resourceRva);
    put32(b, kOptional + 96 + 2 * 8 + 4, static_cast<quint32>(resourceSize));
    for (quint32 i = 0; i < sections; ++i) {
        const qsizetype s = table + qsizetype(i) * 40;
        const bool last = i + 1 == sections;
        std::memcpy(b.data() + s, last ? ".rsrc" : ".data", 5);
        const quint32 size = last ? static_cast<quint32>(resourceSize) : 0x200;
        put32(b, s + 8, size);
        // Each section gets its own 0x1000 step of address space, and the fillers span only 0x200,
        // so no filler covers the resource RVA and a search in table order passes them all.
        put32(b, s + 12, last ? resourceRva : 0x1000u * (i + 1));
        put32(b, s + 16, size);
        put32(b, s + 20, last ? static_cast<quint32>(resources) : 0);
    }
    const qsizetype r = resources;
    put16(b, r + root + 14, static_cast<quint16>(types));
    for (quint32 i = 0; i < types; ++i) {
        const bool last = i + 1 == types;
        // Filler ids start at 100, so none equals 16, the version type, before the last entry.
        put32(b, r + 16 + qsizetype(i) * 8, last ? 16 : 100 + i);
        // The high bit marks a subdirectory. All types share one names directory, which keeps the
        // image at 8 bytes per extra type.
        put32(b, r + 16 + qsizetype(i) * 8 + 4, 0x80000000u | static_cast<quint32>(names));
    }
    put16(b, r + names + 14, 1);
    put32(b, r + names + 16, 1);
    put32(b, r + names + 20, 0x80000000u | static_cast<quint32>(languages));
    put16(b, r + languages + 14, 1);
    put32(b, r + languages + 16, 0x409);
    // Without the high bit this offset leads to a data entry, ending the descent.
    put32(b, r + languages + 20, static_cast<quint32>(dataEntry));
    // Unlike the offsets above, the data entry holds an RVA, hence the added section base.
    put32(b, r + dataEntry, resourceRva + static_cast<quint32>(data));
    put32(b, r + dataEntry + 4, dataSize);
    return b;
}

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's order stays. The vector must not be empty; for an even count
// the upper middle value is taken, the third smallest of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    quint32 sections = 65535;
    quint32 types = 65535;
    int runs = 5;
    const char* keep = nullptr;
    // Options are read in name and value pairs; an unknown name is skipped with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sections"))
            sections = static_cast<quint32>(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--types"))
            types = static_cast<quint32>(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    }
    // A negative count has wrapped to a huge unsigned value by now, and text that is no number has
    // become 0, so both are refused here.
    if (sections < 1 || sections > 65535 || types < 1 || types > 65535 || runs < 1) {
        std::fprintf(stderr, "sections and types: 1 to 65535; runs: 1 or more\n");
        return 2;
    }
    const QByteArray image = craft(sections, types);
    QTemporaryDir dir;
    const QString path =
        keep ? QString::fromLocal8Bit(keep) : dir.filePath(QStringLiteral("crafted.exe"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // Closing flushes what is still buffered, so the reader, which opens the path itself, sees the
    // whole image.
    file.close();

    std::vector<double> buffer, onFile;
    bool found = true;
    for (int run = 0; run < runs; ++run) {
        VersionBufferSource source(image);
        // Built before the clock starts, so buffer_ms covers the lookup alone.
        auto start = std::chrono::steady_clock::now();
        const auto location = PeVersionResourceFinder::find(source);
        buffer.push_back(milliseconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        const quint32 size = VersionDataReader::dataSize(path);
        onFile.push_back(milliseconds(std::chrono::steady_clock::now() - start));
        // One failed lookup or wrong size in any run turns the result to NO and the exit code to
        // 1; 0x100 must match dataSize in craft.
        found = found && location && size == 0x100;
    }
    std::printf("%u %u %lld %.3f %.3f %s\n", sections, types, static_cast<long long>(image.size()),
                median(buffer), median(onFile), found ? "yes" : "NO");
    return found ? 0 : 1;
}
