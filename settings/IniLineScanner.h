// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// Whether two names are the same without regard to ASCII case.
bool IniNamesMatch(const QByteArray& a, const QByteArray& b);

// One line of an INI file as the reader sees it. Offsets count from the
// start of the file.
struct IniLine
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    // Not blank and not a comment: new keys of a section go after the last
    // such line of the section.
    bool significant = false;
    // Section or key name without the blanks around it; empty with nameFits
    // false when it is longer than any name the program asks for.
    QByteArray name;
    bool nameFits = true;
    // Key lines: the first MaxValueLength bytes of the value without the
    // blanks around it, where "=" stands, and where the value's first
    // non-blank byte would stand.
    QByteArray value;
    qint64 equals = -1;
    qint64 valueBegin = -1;
    qint64 end = 0;  // where the line break (or the file) begins
    qint64 next = 0; // after the line break

    // Names match without regard to ASCII case; the wanted name is trimmed.
    bool isNamed(const QByteArray& wanted) const;
};

// Splits a stream of bytes into INI lines without holding more than one
// line's name and value: a line may be gigabytes long. Lines end at CR, LF or
// CR LF; a UTF-8 byte order mark at the very start is skipped.
class IniLineScanner
{
public:
    static constexpr qsizetype MaxValueLength = 2047;
    static constexpr qsizetype MaxNameLength = 256;

    using Visitor = std::function<void(const IniLine&)>;
    explicit IniLineScanner(Visitor visit);

    void feed(const char* data, qsizetype size);
    // Ends the last line.
    void finish();

    qint64 size() const { return m_offset; }
    // What appending to the file needs to know.
    bool onlyByteOrderMark() const { return m_offset == 3 && m_bom; }
    bool endsWithLineBreak() const { return m_lastByte == '\r' || m_lastByte == '\n'; }
    // The first line break of the file ("\r\n", "\n" or "\r"); empty when
    // it has none.
    const QByteArray& firstLineBreak() const { return m_lineBreak; }

private:
    enum class State { Lead, Ignore, Header, Key, ValueLead, Value };

    void takeHead();
    void process(const char* data, qsizetype size);
    // Each takes one byte of the line in the state its name says.
    bool takeLineBreak(char c, qint64 at); // true when it was one
    void takeLead(char c, qint64 at);
    void takeEquals(qint64 at);
    void takeValue(char c, qint64 at);
    void startLine(qint64 at);
    void endLine(qint64 end);
    void emitLine(qint64 next);
    void appendName(char c);
    void noteLineBreak(const char* lineBreak);

    Visitor m_visit;
    qint64 m_offset = 0;
    char m_lastByte = 0;
    bool m_bom = false;
    bool m_headPending = true; // the first bytes wait to be told from a mark
    QByteArray m_head;
    bool m_afterCr = false; // a CR ended the held line; an LF may follow
    QByteArray m_lineBreak;
    State m_state = State::Lead;
    IniLine m_line;
    QByteArray m_pendingBlanks; // blanks after the name's last non-blank
    qint64 m_nameBlanks = 0;    // how many, also beyond those kept
    qint64 m_valueSeen = 0;     // value bytes from its first non-blank on
    qint64 m_valueTrimmed = 0;  // up to and including its last non-blank
};

// Feeds the file open as `fd` from where it stands through the scanner until
// it ends or `done` says so, then finishes the scanner; false when a read
// failed.
bool ScanIniFile(int fd, IniLineScanner& scanner, const std::function<bool()>& done = {});
