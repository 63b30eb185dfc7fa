// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <utility>
#include <vector>

// The nine keys of one saved generation, each value telling the generation:
// a file holding keys of two generations is torn.
inline std::vector<std::pair<QByteArray, QByteArray>> generationKeys(qint32 generation)
{
    const QByteArray g = QByteArray::number(generation);
    const QByteArray flag = generation % 2 ? "YES" : "NO";
    // A long value, of a length that changes, makes each write take long
    // enough to be cut by a kill and a file in place grow and shrink.
    return {{"WINDOW TOP", g},
            {"WINDOW LEFT", g},
            {"START RUNNING", flag},
            {"START MINIMIZED", flag},
            {"COUNT DOWN", flag},
            {"CLOCK MODE", flag},
            {"START TIME", g},
            {"USE WAV FILE", flag},
            {"WAV FILE", "/gen-" + g + '-' + QByteArray(1500 + generation % 500, 'x')}};
}

// The whole file that saves of one generation leave.
inline QByteArray generationFile(qint32 generation)
{
    QByteArray file = "[SETTINGS]\r\n";
    for (const auto& [key, value] : generationKeys(generation))
        file += key + '=' + value + "\r\n";
    return file;
}
