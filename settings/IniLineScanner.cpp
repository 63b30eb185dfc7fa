// SPDX-License-Identifier: MIT
#include "settings/IniLineScanner.h"

#include "base/FileIo.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace {

// Turns a byte stream into INI lines for a visitor, one byte at a time through a small state
// machine, so a line, a name or a CR LF pair may be split anywhere between two reads. ScanIniFile
// reads chunks and passes them to feed; process tests each byte for a line break first and then
// hands it to the step for the current state. The line being built lives in m_line: startLine
// resets it, endLine settles its value and end, and emitLine reports it. finish must follow the
// last feed, or an unbroken last line and a file shorter than three bytes would go unreported.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr char Bom[] = "\xEF\xBB\xBF";

// Independent of the locale; bytes of a multibyte UTF-8 letter pass unchanged, so such letters
// match only in the same case.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool IniNamesMatch(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool IniLine::isNamed(const QByteArray& wanted) const
{
    // The name of an overlong line has been cleared, so without nameFits it would match an empty
    // wanted name.
    return nameFits && IniNamesMatch(name, wanted);
}

bool ScanIniFile(int fd, IniLineScanner& scanner, const std::function<bool()>& done)
{
    // A small file needs no large buffer.
    struct stat st;
    // The size only picks a buffer between 4096 bytes and ChunkSize. Reading goes on until a read
    // gives 0, so a file that grows meanwhile is still read on.
    const qint64 expected =
        ::fstat(fd, &st) == 0 ? qint64(st.st_size) + 1 : qint64(FileIo::ChunkSize);
    QByteArray buffer(qsizetype(std::clamp<qint64>(expected, 4096, FileIo::ChunkSize)),
                      Qt::Uninitialized);
    for (;;) {
        const ssize_t n = FileIo::Read(fd, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        scanner.feed(buffer.constData(), qsizetype(n));
        // Asked once per chunk, not per line: more lines may be visited after the one that
        // satisfied it, and the line cut off at the chunk's end is then finished as if the file
        // ended there.
        if (done && done())
            break;
    }
    scanner.finish();
    return true;
}

IniLineScanner::IniLineScanner(Visitor visit) : m_visit(std::move(visit))
{
    startLine(0);
}

void IniLineScanner::feed(const char* data, qsizetype size)
{
    // The byte order mark counts only as the file's first three bytes.
    if (m_headPending) {
        // Up to three bytes are held back across calls, since a first chunk may be shorter than
        // the mark.
        while (m_head.size() < 3 && size > 0) {
            m_head.append(*data++);
            --size;
        }
        if (m_head.size() < 3)
            return;
        takeHead();
    }
    process(data, size);
}

void IniLineScanner::finish()
{
    if (m_headPending)
        takeHead();
    // The line was already ended at its CR and only waited for a possible LF.
    if (m_afterCr) {
        m_afterCr = false;
        noteLineBreak("\r");
        emitLine(m_offset);
    } else if (m_line.end < m_offset) {
        // Until endLine runs, m_line.end holds the line's start, so being below m_offset shows
        // that bytes followed the last break. "a=1" is reported with end and next both 3.
        endLine(m_offset);
        emitLine(m_offset);
    }
}

void IniLineScanner::takeHead()
{
    m_headPending = false;
    if (m_head == QByteArrayView(Bom)) {
        m_bom = true;
        m_offset = 3;
        m_lastByte = m_head.back();
        startLine(3);
    } else {
        // The held bytes are ordinary text; m_offset is still 0, so they get their true offsets.
        process(m_head.constData(), m_head.size());
    }
}

void IniLineScanner::process(const char* p, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k) {
        const char c = p[k];
        // m_offset stays at the chunk's start until the loop is done.
        const qint64 at = m_offset + k;
        if (takeLineBreak(c, at))
            continue;
        switch (m_state) {
        case State::Ignore:
            // The rest of the line does not matter: find its end fast.
            while (k + 1 < n && p[k + 1] != '\r' && p[k + 1] != '\n')
                ++k;
            break;
        case State::Lead:
            takeLead(c, at);
            break;
        case State::Header:
            // Text after "]" is dropped. A header without "]" still counts as a section, named by
            // the whole rest of its line.
            if (c == ']')
                m_state = State::Ignore;
            else
                appendName(c);
            break;
        case State::Key:
            if (c == '=')
                takeEquals(at);
            else
                appendName(c);
            break;
        case State::ValueLead:
        case State::Value:
            takeValue(c, at);
            break;
        }
    }
    if (n > 0)
        m_lastByte = p[n - 1];
    m_offset += n;
}

bool IniLineScanner::takeLineBreak(char c, qint64 at)
{
    // A line ended by CR is held until the next byte shows where the following line starts:
    // "a=1\r\n" gives next 5, "a=1\r" before other text gives 4. After a lone CR the byte at hand
    // belongs to the new line, so it goes on through the tests below.
    if (m_afterCr) {
        m_afterCr = false;
        if (c == '\n') {
            noteLineBreak("\r\n");
            emitLine(at + 1);
            startLine(at + 1);
            return true;
        }
        noteLineBreak("\r");
        emitLine(at);
        startLine(at);
    }
    if (c == '\r') {
        endLine(at);
        m_afterCr = true;
        return true;
    }
    if (c == '\n') {
        noteLineBreak("\n");
        endLine(at);
        emitLine(at + 1);
        startLine(at + 1);
        return true;
    }
    return false;
}

void IniLineScanner::takeLead(char c, qint64 at)
{
    if (isBlank(c))
        return;
    m_line.significant = c != ';' && c != '#';
    if (!m_line.significant) {
        m_state = State::Ignore;
    } else if (c == '[') {
        m_line.kind = IniLine::Kind::Section;
        m_state = State::Header;
    } else if (c == '=') {
        // A line that starts with "=" is a key line with an empty name.
        takeEquals(at);
    } else {
        m_state = State::Key;
        appendName(c);
    }
}

void IniLineScanner::takeEquals(qint64 at)
{
    m_line.kind = IniLine::Kind::Key;
    m_line.equals = at;
    m_state = State::ValueLead;
}

void IniLineScanner::takeValue(char c, qint64 at)
{
    if (m_state == State::ValueLead) {
        if (isBlank(c))
            return;
        m_line.valueBegin = at;
        m_state = State::Value;
    }
    // Both counts start at the first non-blank. "x y" with two blanks after it gives m_valueSeen 5
    // and m_valueTrimmed 3, and endLine cuts the value to 3. Blanks beyond the limit are still
    // counted, as only a later non-blank tells whether they belong to the value.
    ++m_valueSeen;
    if (!isBlank(c))
        m_valueTrimmed = m_valueSeen;
    if (m_valueSeen <= MaxValueLength)
        m_line.value.append(c);
    else if (m_valueTrimmed > MaxValueLength)
        m_state = State::Ignore; // the value is cut here whatever follows
}

void IniLineScanner::noteLineBreak(const char* lineBreak)
{
    if (m_lineBreak.isEmpty())
        m_lineBreak = lineBreak;
}

void IniLineScanner::startLine(qint64 at)
{
    m_line = IniLine();
    m_line.end = at;
    m_line.next = at;
    m_state = State::Lead;
    m_pendingBlanks.clear();
    m_nameBlanks = 0;
    m_valueSeen = 0;
    m_valueTrimmed = 0;
}

void IniLineScanner::endLine(qint64 end)
{
    if (m_line.kind == IniLine::Kind::Key)
        m_line.value.truncate(qMin(m_valueTrimmed, MaxValueLength));
    else
        m_line.value.clear();
    if (m_line.kind == IniLine::Kind::Key && !m_line.nameFits)
        m_line.kind = IniLine::Kind::Other;
    m_line.end = end;
}

void IniLineScanner::emitLine(qint64 next)
{
    m_line.next = next;
    // The visitor gets the scanner's own line, which startLine resets afterwards; what it wants to
    // keep it must copy.
    if (m_line.significant)
        m_visit(m_line);
}

void IniLineScanner::appendName(char c)
{
    if (isBlank(c)) {
        if (m_line.name.isEmpty())
            return; // blanks before a section's name
        // Blanks inside a name count, but only once a non-blank follows them.
        if (m_pendingBlanks.size() < MaxNameLength)
            m_pendingBlanks.append(c);
        ++m_nameBlanks;
        return;
    }
    // m_nameBlanks counts blanks that m_pendingBlanks no longer stores, so a long gap cannot slip
    // through shortened: "ab", 254 blanks and "c" make 257, over the limit of 256.
    if (m_line.name.size() + m_nameBlanks + 1 > MaxNameLength) {
        // No name the program asks for is this long: a key line of it is
        // just text, a section of it matches nothing.
        m_line.nameFits = false;
        m_line.name.clear();
        m_state = State::Ignore;
        return;
    }
    m_line.name.append(m_pendingBlanks);
    m_pendingBlanks.clear();
    m_nameBlanks = 0;
    m_line.name.append(c);
}
