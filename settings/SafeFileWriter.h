#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

#include <sys/stat.h>

// Puts the new content of a file on disk. Where the folder takes a new file
// and the replacement keeps what the old file was (its owner, group and
// mode, its other hard links), the content goes to a temporary file beside
// it that atomically replaces the old one, so a crash leaves the old or the
// new file (and perhaps the temporary, which the next save removes).
// Otherwise (a writable file in a folder the user cannot write, another
// owner, several links) the file itself is rewritten: one write of the whole
// content where it is small, then a sync.
class SafeFileWriter
{
public:
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    // Hands the whole new content to the sink, in order; false on failure.
    using Producer = std::function<bool(const Sink& sink)>;

    // target: a native path, symbolic links already resolved; existing: the
    // file's status, or nullptr when there is no file yet.
    static bool write(const QByteArray& target, const struct stat* existing,
                      const Producer& produce);

    // The temporaries' names: TemporaryStem(target) + hex digits + ".tmp".
    static QByteArray TemporaryStem(const QByteArray& target);

    // Content up to this size is held in memory for a rewrite in place;
    // more goes through a temporary file elsewhere.
    static constexpr qsizetype InMemoryLimit = 4 * 1024 * 1024;
};
