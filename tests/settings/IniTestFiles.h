// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// What the window as first laid out saves.
inline const QByteArray FirstSave("[SETTINGS]\r\n"
                                  "WINDOW TOP=280\r\n"
                                  "WINDOW LEFT=367\r\n"
                                  "START RUNNING=YES\r\n"
                                  "START MINIMIZED=NO\r\n"
                                  "COUNT DOWN=YES\r\n"
                                  "CLOCK MODE=NO\r\n"
                                  "START TIME=30\r\n"
                                  "USE WAV FILE=NO\r\n"
                                  "WAV FILE=\r\n");

// A failed assertion ends only this helper: the calling test is marked as failed but goes on. The
// destructor of file flushes and closes it, so the bytes are there for the next reader once the
// call returns.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same result as for an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Shows CR, LF and other control bytes in failure messages.
inline std::string printable(const QByteArray& bytes)
{
    std::string out;
    for (const char c : bytes) {
        // Unsigned, so that byte 0xE9 counts as 233 rather than as a negative number; it comes out
        // as \xe9, and byte 7, padded to two digits, as \x07.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (u < 0x20 || u >= 0x7f)
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0').toStdString();
        else
            out += c;
    }
    return out;
}
