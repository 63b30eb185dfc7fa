// SPDX-License-Identifier: MIT
#pragma once

#include "base/FileIo.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

// One key to be written: names without the blanks around them, the value
// without line breaks.
struct IniWrite
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// A change to the old content: `remove` bytes at `at` give way to `insert`.
struct IniEdit
{
    qint64 at = 0;
    qint64 remove = 0;
    QByteArray insert;

    friend bool operator==(const IniEdit&, const IniEdit&) = default;
};

// Where a commit's writes land in the file as it stands: each write takes
// the value of its key's first line in any section of its name, else goes
// after the last line of the first such section, else into a new section at
// the end.
// Added lines end as the file's first line does (CR LF in a new file); every
// other byte stays as it was.
struct IniEditPlan
{
    std::vector<IniEdit> edits; // by offset, writes in the order given
    qint64 oldSize = 0;

    // How many leading bytes the new content shares with the old.
    qint64 unchanged() const { return edits.empty() ? oldSize : edits.front().at; }
    // The new content from `from` on (not past the first edit), the old
    // bytes read from `fd`; false when a read or the sink failed.
    bool produce(int fd, qint64 from, const FileIo::Sink& sink) const;
};

// The plan for the file open as `fd`, -1 when there is none yet; empty when
// the file cannot be read.
std::optional<IniEditPlan> PlanIniEdits(const std::vector<IniWrite>& writes, int fd);
