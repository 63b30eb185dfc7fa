// SPDX-License-Identifier: MIT
#pragma once

#include "base/FileIo.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

// The old bytes of a file that is about to be rewritten in place, kept on
// disk until the new ones are, so that a kill, a power loss or a write that
// fails for good leaves a way back to the whole old content.
//
// A journal stands beside its file (".<name>.journal") where that folder
// takes it, else in the user's state folder ($XDG_STATE_HOME/vornic, by
// default ~/.local/state/vornic) as "<device>-<inode>.journal", both in hex.
// It holds a header (magic, format version, the file's device and inode,
// its size before and after the save, the offset and length of the changed
// range and a checksum of the old bytes, then a checksum of the header,
// which covers the old bytes through theirs) and the old bytes. It is
// written under a temporary name, synced and only then given its name, so a
// journal under its name is whole. One that does not match the file (other
// device or inode, a size the save could not have left), fails a checksum,
// has the wrong length, magic or version is left alone and never applied.
//
// Every function expects the caller to hold the file's exclusive lock.
namespace RollbackJournal {

// A fast 64-bit checksum (XXH64) over bytes handed in pieces.
class Checksum
{
public:
    void add(const char* data, qsizetype size);
    quint64 value() const;

private:
    quint64 m_lanes[4] = {0x60ea27eeadc0b5d6ULL, 0xc2b2ae3d27d4eb4fULL, 0ULL,
                          0x61c8864e7a143579ULL};
    unsigned char m_pending[32] = {};
    int m_pendingSize = 0;
    quint64 m_total = 0;
};

// The state folder's journals live in, without creating it.
QByteArray StateFolder();

// Whether any place of the file's journal holds something: one stat each,
// for a reader that would rather not take the exclusive lock.
bool Present(const QByteArray& target, const struct stat& st);

enum class Recovery {
    None,       // no journal of this file
    RolledBack, // a save was cut short: the old content is back
    Failed,     // a hot journal could not be applied; errno says why
};

// Looks for a hot journal of the file open read-write as `fd` with status
// `st` and puts its old bytes back; `st` is then refreshed.
Recovery RollBackHot(const QByteArray& target, int fd, struct stat& st);

// The content a hot journal of the file open as `fd` would put back, in an
// anonymous file to read from its start, for a reader that may not put it
// back itself; -1 when no journal of the file as it is now stands.
int OldContent(const QByteArray& target, int fd);

// The journal of one rewrite in place.
class Journal
{
public:
    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Copies the old bytes from `from` to the end of `fd` (status `st`)
    // into a journal and syncs it and its folder. False, with errno, when no
    // place took it: the file has not been touched.
    bool begin(const QByteArray& target, int fd, const struct stat& st, qint64 from,
               qint64 newSize);
    // Puts the old bytes back and syncs the file; the journal is removed
    // once they are on disk, else it stays for the next access.
    bool rollBack(int fd);
    // The new content is on disk: removes the journal and syncs its folder.
    // False when that failed; the caller must then roll back.
    bool finish();

private:
    FileIo::Fd m_folder;
    FileIo::Fd m_fd;
    QByteArray m_name;
    qint64 m_from = 0;
    qint64 m_oldSize = 0;
    bool m_named = false;
};

} // namespace RollbackJournal
