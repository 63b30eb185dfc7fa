#include "settings/TIniFile.h"

#include "settings/EIniFileException.h"
#include "settings/IniInteger.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(const char* a, qsizetype length, const QByteArray& b)
{
    if (length != b.size())
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

QByteArray trimmedName(const QByteArray& name)
{
    qsizetype b = 0;
    qsizetype e = name.size();
    while (b < e && isBlank(name[b]))
        ++b;
    while (e > b && isBlank(name[e - 1]))
        --e;
    return name.mid(b, e - b);
}

// Up to and including the last "/"; empty for a bare file name.
QByteArray folderPrefix(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path)) {}

TIniFile::~TIniFile()
{
    try {
        UpdateFile();
    } catch (...) {
        // Nowhere to report from a destructor; UpdateFile() is the checked way.
    }
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const
{
    load();
    const Location loc = locate(trimmedName(section), trimmedName(key));
    if (!loc.keyFound)
        return defaultValue;
    return m_content.mid(loc.valueBegin, std::min(loc.valueEnd - loc.valueBegin, MaxValueLength));
}

qint32 TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key,
                             qint32 defaultValue) const
{
    return ParseIniInteger(ReadString(section, key, QByteArray())).value_or(defaultValue);
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value)
{
    load();
    ensureWritable(targetPath());

    const QByteArray sectionName = trimmedName(section);
    const QByteArray keyName = trimmedName(key);
    const Location loc = locate(sectionName, keyName);
    if (loc.keyFound) {
        // Trailing blanks go with the old value, so saving again never adds any.
        m_content.replace(loc.valueBegin, loc.lineEnd - loc.valueBegin, value);
    } else if (loc.sectionFound) {
        QByteArray line;
        if (loc.insertNeedsLineEnd)
            line += "\r\n";
        line += keyName + '=' + value + "\r\n";
        m_content.insert(loc.insertAt, line);
    } else {
        QByteArray lines;
        const bool onlyBom = m_content == Bom;
        if (!m_content.isEmpty() && !onlyBom && !m_content.endsWith('\n') &&
            !m_content.endsWith('\r'))
            lines += "\r\n";
        lines += '[' + sectionName + "]\r\n" + keyName + '=' + value + "\r\n";
        m_content += lines;
    }
    m_dirty = true;
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, qint32 value)
{
    WriteString(section, key, QByteArray::number(value));
}

void TIniFile::UpdateFile()
{
    if (!m_dirty)
        return;
    const QByteArray target = targetPath();
    ensureWritable(target);
    commit(target);
    m_dirty = false;
}

void TIniFile::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;

    // Non-blocking, so a FIFO standing at the path cannot hang the reader.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_unreadable = errno != ENOENT;
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_unreadable = true;
        ::close(fd);
        return;
    }

    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_unreadable = true;
            data.clear();
            break;
        }
        data.append(buffer, qsizetype(n));
    }
    ::close(fd);
    m_content = std::move(data);
}

TIniFile::Location TIniFile::locate(const QByteArray& section, const QByteArray& key) const
{
    // Sections of the same name count as one: the first line of the key in
    // any of them is the key, and new keys go into the first.
    Location loc;
    const char* d = m_content.constData();
    const qsizetype n = m_content.size();
    qsizetype pos = m_content.startsWith(Bom) ? Bom.size() : 0;
    bool inSection = false;
    bool inFirstSection = false;

    while (pos < n) {
        qsizetype end = pos;
        while (end < n && d[end] != '\r' && d[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += (d[next] == '\r' && next + 1 < n && d[next + 1] == '\n') ? 2 : 1;
        const bool hasLineEnd = end < n;

        qsizetype b = pos;
        qsizetype e = end;
        pos = next;
        while (b < e && isBlank(d[b]))
            ++b;
        while (e > b && isBlank(d[e - 1]))
            --e;
        if (b == e || d[b] == ';' || d[b] == '#')
            continue;

        if (d[b] == '[') {
            qsizetype nameBegin = b + 1;
            qsizetype nameEnd = nameBegin;
            while (nameEnd < e && d[nameEnd] != ']')
                ++nameEnd;
            while (nameBegin < nameEnd && isBlank(d[nameBegin]))
                ++nameBegin;
            while (nameEnd > nameBegin && isBlank(d[nameEnd - 1]))
                --nameEnd;
            inSection = sameName(d + nameBegin, nameEnd - nameBegin, section);
            inFirstSection = inSection && !loc.sectionFound;
            if (inFirstSection) {
                loc.sectionFound = true;
                loc.insertAt = next;
                loc.insertNeedsLineEnd = !hasLineEnd;
            }
            continue;
        }

        if (inFirstSection) {
            loc.insertAt = next;
            loc.insertNeedsLineEnd = !hasLineEnd;
        }
        if (!inSection)
            continue;
        qsizetype eq = b;
        while (eq < e && d[eq] != '=')
            ++eq;
        if (eq == e)
            continue;
        qsizetype keyEnd = eq;
        while (keyEnd > b && isBlank(d[keyEnd - 1]))
            --keyEnd;
        if (!sameName(d + b, keyEnd - b, key))
            continue;
        qsizetype valueBegin = eq + 1;
        while (valueBegin < e && isBlank(d[valueBegin]))
            ++valueBegin;
        loc.keyFound = true;
        loc.valueBegin = valueBegin;
        loc.valueEnd = e;
        loc.lineEnd = end;
        return loc;
    }
    return loc;
}

QByteArray TIniFile::targetPath() const
{
    // A link stays a link: the new content replaces the file it points to.
    QByteArray path = QFile::encodeName(m_path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray link(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size())
            break;
        link.truncate(n);
        path = link.startsWith('/') ? link : folderPrefix(path) + link;
    }
    return path;
}

void TIniFile::ensureWritable(const QByteArray& target) const
{
    // The checks a direct write would meet: the folder must exist and take
    // the new file, and a file standing there must be a writable one. A file
    // that exists but could not be read is refused too, since rewriting it
    // would drop its lines.
    if (target.isEmpty() || m_unreadable)
        throw EIniFileException(m_path);

    const QByteArray folder = folderOf(target);
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(folder.constData(), W_OK | X_OK) != 0)
        throw EIniFileException(m_path);

    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(target.constData(), W_OK) != 0)
            throw EIniFileException(m_path);
    } else if (errno != ENOENT) {
        throw EIniFileException(m_path);
    }
}

void TIniFile::commit(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray stem = folderPrefix(target) + '.' + target.mid(slash + 1).left(100) + '.';

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw EIniFileException(m_path);

    bool ok = writeAll(fd, m_content);
    struct stat st;
    if (ok && ::stat(target.constData(), &st) == 0)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    // On disk before the rename, so a crash leaves the old or the new file.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        throw EIniFileException(m_path);
    }

    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
