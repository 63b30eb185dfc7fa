#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// An INI file over a path. Names match without regard to ASCII case and
// blanks around them; values are raw bytes. Reads never touch the file
// beyond reading it; writes are collected here and committed as a whole by
// UpdateFile() or the destructor, through a temporary file renamed over the
// old one, so the file on disk is always either the old or the new content.
//
// Section and key names and values must not hold line breaks; names must
// not hold "]" or "=" either.
class TIniFile
{
public:
    explicit TIniFile(QString path);
    ~TIniFile();

    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return m_path; }

    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    qint32 ReadInteger(const QByteArray& section, const QByteArray& key, qint32 defaultValue) const;

    // Throws EIniFileException when the file could not be written.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void WriteInteger(const QByteArray& section, const QByteArray& key, qint32 value);

    // Commits the collected writes; throws EIniFileException on failure.
    void UpdateFile();

    static constexpr qsizetype MaxValueLength = 2047;

private:
    // Where a key stands, or where it would go.
    struct Location
    {
        bool keyFound = false;
        qsizetype valueBegin = 0;
        qsizetype valueEnd = 0; // without trailing blanks
        qsizetype lineEnd = 0;  // with them
        bool sectionFound = false;
        qsizetype insertAt = 0;
        bool insertNeedsLineEnd = false;
    };

    void load() const;
    Location locate(const QByteArray& section, const QByteArray& key) const;
    // Native paths: the file a write lands in, after any symbolic links.
    QByteArray targetPath() const;
    void ensureWritable(const QByteArray& target) const;
    void commit(const QByteArray& target);

    QString m_path;
    mutable QByteArray m_content;
    mutable bool m_loaded = false;
    // The file exists but could not be read: writing it would lose its lines.
    mutable bool m_unreadable = false;
    bool m_dirty = false;
};
