// SPDX-License-Identifier: MIT
#include "settings/IniEditPlan.h"

#include "settings/IniLineScanner.h"

#include <QStringBuilder>

#include <algorithm>

namespace {

// Plans the byte edits that put a set of writes into an INI file while the rest of its bytes stay.
// PlanIniEdits runs a Planner in two steps: scan feeds the old file through the line scanner and
// notes in m_keys and m_sections where each write belongs, then plan turns those places into edits
// sorted by offset. plan reads what scan left behind, so scan has to come first.
// IniEditPlan::produce later weaves the edits into bytes read again from the old file, whose
// content must still be the one that was scanned.
struct KeyPlace
{
    qint64 from = -1; // -1: the key has no line yet
    qint64 to = -1;
};

struct SectionPlace
{
    QByteArray name;
    bool found = false;
    // Moves along to the end of the first occurrence's last significant line; has no meaning while
    // `found` is false.
    qint64 insertAt = 0;
    bool needsLineBreak = false; // its last line ends the file unbroken
};

// Follows the old content line by line to where each write goes.
class Planner
{
public:
    explicit Planner(const std::vector<IniWrite>& writes);

    bool scan(int fd);
    IniEditPlan plan() const;

private:
    void visit(const IniLine& line);
    void placeKey(const IniLine& line);
    QByteArray newLines(size_t section) const;

    const std::vector<IniWrite>& m_writes;
    std::vector<KeyPlace> m_keys;
    std::vector<SectionPlace> m_sections;
    std::vector<size_t> m_sectionOf; // each write's entry in m_sections
    int m_current = -1;              // the section the lines belong to, of those written
    bool m_first = false;            // its first occurrence
    qint64 m_size = 0;
    QByteArray m_lineBreak = "\r\n";
    bool m_atLineStart = true; // appended text needs no line break first
};

Planner::Planner(const std::vector<IniWrite>& writes)
    : m_writes(writes), m_keys(writes.size()), m_sectionOf(writes.size())
{
    // Section names that differ only in ASCII case share one entry. It keeps the spelling of the
    // first write, which a new header then uses.
    for (size_t i = 0; i < writes.size(); ++i) {
        auto known = std::find_if(m_sections.begin(), m_sections.end(), [&](const SectionPlace& s) {
            return IniNamesMatch(s.name, writes[i].section);
        });
        if (known == m_sections.end()) {
            m_sections.push_back({writes[i].section});
            known = m_sections.end() - 1;
        }
        m_sectionOf[i] = size_t(known - m_sections.begin());
    }
}

bool Planner::scan(int fd)
{
    if (fd < 0)
        return true;
    // The scanner counts offsets from 0 at the first byte it gets, so fd must stand at the start
    // of the file.
    IniLineScanner scanner([this](const IniLine& line) { visit(line); });
    if (!ScanIniFile(fd, scanner))
        return false;
    m_size = scanner.size();
    if (!scanner.firstLineBreak().isEmpty())
        m_lineBreak = scanner.firstLineBreak();
    // After a lone byte order mark the first header follows directly, at offset 3.
    m_atLineStart = m_size == 0 || scanner.onlyByteOrderMark() || scanner.endsWithLineBreak();
    return true;
}

void Planner::visit(const IniLine& line)
{
    if (line.kind == IniLine::Kind::Section) {
        // A header that matches no write also ends the current section, so the keys below it are
        // left alone.
        m_current = -1;
        m_first = false;
        for (size_t s = 0; s < m_sections.size(); ++s) {
            if (line.isNamed(m_sections[s].name)) {
                m_current = int(s);
                m_first = !m_sections[s].found;
                m_sections[s].found = true;
            }
        }
    } else if (m_current >= 0 && line.kind == IniLine::Kind::Key) {
        placeKey(line);
    }
    // Comments and blank lines are not visited, so those trailing a section stay below the keys
    // added to it. Equal `next` and `end` mean that the file stops here without a line break.
    if (m_first) {
        m_sections[size_t(m_current)].insertAt = line.next;
        m_sections[size_t(m_current)].needsLineBreak = line.next == line.end;
    }
}

void Planner::placeKey(const IniLine& line)
{
    for (size_t i = 0; i < m_writes.size(); ++i) {
        if (m_sectionOf[i] != size_t(m_current) || m_keys[i].from >= 0 ||
            !line.isNamed(m_writes[i].key))
            continue;
        // Blanks after "=" stay when the new value does not start with one
        // of its own, so saving twice is stable.
        const QByteArray& value = m_writes[i].value;
        // For "Size = 10" at offset 0, writing "12" replaces from valueBegin 7 to end 9 and keeps
        // the blank; writing an empty value replaces from 6, right after "=".
        const bool keepBlanks = line.valueBegin >= 0 && !value.isEmpty() && value.front() != ' ' &&
                                value.front() != '\t';
        m_keys[i] = {keepBlanks ? line.valueBegin : line.equals + 1, line.end};
    }
}

QByteArray Planner::newLines(size_t section) const
{
    QByteArray lines;
    for (size_t i = 0; i < m_writes.size(); ++i) {
        if (m_sectionOf[i] == section && m_keys[i].from < 0)
            lines += m_writes[i].key + '=' + m_writes[i].value + m_lineBreak;
    }
    return lines;
}

IniEditPlan Planner::plan() const
{
    IniEditPlan plan;
    plan.oldSize = m_size;
    for (size_t i = 0; i < m_writes.size(); ++i) {
        if (m_keys[i].from >= 0)
            plan.edits.push_back(
                {m_keys[i].from, m_keys[i].to - m_keys[i].from, m_writes[i].value});
    }
    // Only the first new section can need a break before it, because the text of each one ends
    // with a break.
    bool atLineStart = m_atLineStart;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const QByteArray lines = newLines(s);
        if (lines.isEmpty())
            continue;
        const SectionPlace& section = m_sections[s];
        if (section.found) {
            plan.edits.push_back({section.insertAt, 0,
                                  (section.needsLineBreak ? m_lineBreak : QByteArray()) + lines});
        } else {
            plan.edits.push_back({m_size, 0,
                                  (atLineStart ? QByteArray() : m_lineBreak) +
                                      ('[' + section.name + ']' + m_lineBreak) + lines});
            atLineStart = true;
        }
    }
    // Stable, because edits can share an offset: in "[A]\nx=" a value for x and a new key y both
    // go to 6, and the value has to come first. New sections, all at m_size, keep their order too.
    std::stable_sort(plan.edits.begin(), plan.edits.end(),
                     [](const IniEdit& a, const IniEdit& b) { return a.at < b.at; });
    return plan;
}

} // namespace

bool IniEditPlan::produce(int fd, qint64 from, const FileIo::Sink& sink) const
{
    // `at` is the next old byte to copy. With the edit {7, 2, "12"} and oldSize 10, bytes up to 7
    // are copied, "12" is sent, and copying resumes at 9.
    qint64 at = from;
    for (const IniEdit& e : edits) {
        if (!FileIo::CopyRange(fd, at, e.at, sink) || !sink(e.insert.constData(), e.insert.size()))
            return false;
        at = e.at + e.remove;
    }
    return FileIo::CopyRange(fd, at, oldSize, sink);
}

std::optional<IniEditPlan> PlanIniEdits(const std::vector<IniWrite>& writes, int fd)
{
    Planner planner(writes);
    if (!planner.scan(fd))
        return std::nullopt;
    return planner.plan();
}
