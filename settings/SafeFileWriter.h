// SPDX-License-Identifier: MIT
#pragma once

#include "base/FileIo.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

#include <sys/stat.h>

// Puts the new content of a file on disk so that a failure leaves the old
// content byte for byte. Where the folder takes a new file and the
// replacement keeps what the old file was (its owner, group, mode, extended
// attributes and ACLs, its other hard links), the content goes to a locked
// temporary file beside it that atomically replaces the old one, so a crash
// leaves the old or the new file (and perhaps the temporary, which a later
// save removes). Otherwise (a writable file in a folder the user cannot
// write, another owner, several links, attributes that cannot be carried)
// the file itself is rewritten: the whole new content is staged first, the
// old bytes it replaces are put in a rollback journal on disk, the space it
// needs is reserved, and only then are the old bytes overwritten; the
// journal goes once the new ones are synced. A kill or a failure on the way
// leaves the journal, and the next access (RollbackJournal::RollBackHot)
// puts the old content back whole.
class SafeFileWriter
{
public:
    using Sink = FileIo::Sink;
    // Hands the new content from offset `from` on to the sink, in order; the
    // old content's first `from` bytes stay as they are. False on failure.
    using Producer = std::function<bool(qint64 from, const Sink& sink)>;

    enum class Result {
        Written,
        Failed, // the old content stands
        Retry,  // nothing changed, but the file must be locked and read again
    };

    // The ways a save may take: first a replacement, then a rewrite in
    // place; a save that may take neither fails.
    struct Paths
    {
        bool replace = false;
        bool inPlace = false;
        friend bool operator==(const Paths&, const Paths&) = default;
    };
    // existing: the file's status, nullptr when there is none yet.
    static Paths PlanPaths(const struct stat* existing, bool mayRewriteInPlace);

    // target: a native path, symbolic links already resolved. file: the
    // target open for reading and writing and locked by the caller, with its
    // status in `existing`; -1 and nullptr when there is no file yet.
    // unchanged: how many leading bytes the new content shares with the old.
    // mayRewriteInPlace false: the file is not locked against other writers,
    // so a rewrite in place fails (ENOLCK) rather than mix with theirs.
    static Result write(const QByteArray& target, int file, const struct stat* existing,
                        qint64 unchanged, const Producer& produce, bool mayRewriteInPlace = true);

    // The temporaries' names: TemporaryStem(target) + hex digits + ".tmp".
    static QByteArray TemporaryStem(const QByteArray& target);
    // Removes the temporaries of saves that were cut short; a temporary that
    // a running save holds is locked and stays. write() does it after each
    // replacement.
    static void RemoveStaleTemporaries(const QByteArray& target);

    // A rewrite in place stages the new bytes: up to this size in memory,
    // more in an anonymous file. The old bytes they replace go to a rollback
    // journal (RollbackJournal) on disk.
    static constexpr qsizetype InMemoryLimit = qsizetype(4) * 1024 * 1024;

    // The steps a save can fail at, for tests.
    enum class Step {
        // Replacing: making, writing and syncing the temporary, the rename.
        Temporary,
        TemporaryWrite,
        TemporarySync,
        Rename,
        // In place: staging the new content (each write to a staging file),
        // making the journal, writing and syncing it (and naming it),
        // reserving the new content's space, writing its first half, the
        // rest, cutting the file to its new length, the sync, removing the
        // journal; putting old bytes back from a journal.
        Stage,
        StageWrite,
        Journal,
        JournalWrite,
        JournalSync,
        Reserve,
        WritePart,
        Write,
        Truncate,
        Sync,
        JournalRemove,
        RollBack,
    };
    // Tests only: the hook returns an errno that the step meets in place of
    // doing its work, or 0. An empty hook removes it.
    static void SetFaultForTesting(std::function<int(Step)> fault);
    // True, with errno set, when the hook makes the step fail.
    static bool Injected(Step step);
};
