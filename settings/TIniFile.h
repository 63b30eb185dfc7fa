// SPDX-License-Identifier: MIT
#pragma once

#include "settings/FileLock.h"
#include "settings/IniEditPlan.h"
#include "settings/IniLineScanner.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>

// An INI file over a path. Names match without regard to ASCII case and
// blanks around them; values are raw bytes, and one pair of matching quotes
// around a value is not part of it. The file is read as a stream, so its
// size costs time but no memory. Writes are collected here and committed as
// a whole by UpdateFile() or the destructor (see SafeFileWriter for how the
// new content replaces the old); every other line of the file stays byte for
// byte as it was, and added lines end as the file's first line does.
//
// A commit holds an exclusive lock on the file (see FileLock) from reading
// the old content to its last byte written, and a read a shared one, so
// several programs saving one file each leave their whole content and a
// reader never sees a half-written file. A read waits for the lock at most
// ReadLockWaitMs, then reads what is there; a commit waits CommitLockWaitMs
// unless SetLockWait says otherwise, then fails. Where no exclusion at all
// can be had, a commit that would rewrite the file in place fails instead.
//
// Section and key names must not hold "]" or "="; line breaks are dropped
// from names and values alike, so a key always stays on one line.
class TIniFile
{
public:
    explicit TIniFile(QString path);
    // A path in the file system's own bytes, which need not be valid in the
    // locale's encoding.
    explicit TIniFile(QByteArray nativePath);
    ~TIniFile();

    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return m_path; }

    // Several keys of one section in one pass over the file; a key that is
    // missing comes back empty. Keys written but not yet committed read as
    // written.
    std::vector<std::optional<QByteArray>> ReadStrings(const QByteArray& section,
                                                       const std::vector<QByteArray>& keys) const;
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    qint32 ReadInteger(const QByteArray& section, const QByteArray& key, qint32 defaultValue) const;

    // Throws EIniFileException when the file could not be written.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void WriteInteger(const QByteArray& section, const QByteArray& key, qint32 value);

    // The commit's wait for another program's lock: until `deadline`, or
    // until `cancelled` says so; either way the commit then fails.
    void SetLockWait(QDeadlineTimer deadline, std::function<bool()> cancelled = {});
    static constexpr int CommitLockWaitMs = 5000;
    static constexpr int ReadLockWaitMs = 500;

    // Commits the collected writes; throws EIniFileException on failure.
    // Once a commit has failed, the destructor leaves the file alone: the
    // caller has been told it was not written.
    void UpdateFile();

    static constexpr qsizetype MaxValueLength = IniLineScanner::MaxValueLength;

private:
    // What a value reads back as once written: without line breaks, the
    // blanks around it and a pair of matching quotes, cut to MaxValueLength.
    static QByteArray StoredValue(const QByteArray& value);

    // Native paths: the file a write lands in, after any symbolic links.
    QByteArray targetPath() const;
    void ensureWritable(const QByteArray& target) const;
    // Throws EIniFileException with the errno's text.
    [[noreturn]] void fail(int error) const;
    void commit();
    // false: the file changed under the lock's wait; read it again.
    // excluded: no other program can write the file meanwhile.
    bool commitTo(const QByteArray& target, int file, const struct stat* existing, bool excluded);

    QString m_path;
    QByteArray m_nativePath;
    std::vector<IniWrite> m_writes;
    bool m_failed = false;
    std::optional<LockWait> m_lockWait;
};
