// SPDX-License-Identifier: MIT
#include "settings/RollbackJournal.h"

#include "base/FileIo.h"
#include "settings/SafeFileWriter.h"
#include "settings/SettingsLog.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace RollbackJournal {

namespace {

using FileIo::ChunkSize;
using FileIo::Fd;
using Step = SafeFileWriter::Step;

// The XXH64 primes. Sums made with them are stored in journals on disk, so a changed value would
// make decode turn down the journals already there.
constexpr quint64 P1 = 0x9e3779b185ebca87ULL;
constexpr quint64 P2 = 0xc2b2ae3d27d4eb4fULL;
constexpr quint64 P3 = 0x165667b19e3779f9ULL;
constexpr quint64 P4 = 0x85ebca77c2b2ae63ULL;
constexpr quint64 P5 = 0x27d4eb2f165667c5ULL;

// `r` must lie between 1 and 63, since a shift by 64 is undefined; the callers here pass 1 to 31.
quint64 rotl(quint64 x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// One XXH64 step: add() feeds each lane its 8-byte words through it, and value() runs it from a
// zero accumulator to mix in lanes and leftover words.
quint64 round64(quint64 acc, quint64 input)
{
    return rotl(acc + input * P2, 31) * P1;
}

// The journal's header, little-endian on disk.
constexpr char Magic[8] = {'V', 'O', 'R', 'N', 'J', 'R', 'N', 'L'};
// A change of layout or checksum needs a new number: decode takes only an exact match, so a
// journal of another layout is ignored rather than misread.
constexpr quint32 Version = 1;
// 8 bytes of magic, two 4-byte numbers, seven 8-byte fields and the 8-byte header checksum: 8 + 8
// + 56 + 8 = 80. The old bytes start at this offset.
constexpr qsizetype HeaderSize = 80;

// The saved range always runs to the old end of the file, so from + length == oldSize; matches()
// refuses anything else. A file of 1000 bytes that changes from offset 400 has length 600 and a
// journal of 680 bytes.
struct Header
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 oldSize = 0;
    // Not needed to restore anything; it only bounds the sizes an interrupted save can have left,
    // see sizeFits.
    qint64 newSize = 0;
    qint64 from = 0;
    qint64 length = 0;
    quint64 oldSum = 0;
};

QByteArray encode(const Header& h)
{
    QByteArray out(HeaderSize, '\0');
    char* p = out.data();
    std::memcpy(p, Magic, sizeof Magic);
    qToLittleEndian<quint32>(Version, p + 8);
    qToLittleEndian<quint32>(quint32(HeaderSize), p + 12);
    qToLittleEndian<quint64>(h.device, p + 16);
    qToLittleEndian<quint64>(h.inode, p + 24);
    qToLittleEndian<quint64>(quint64(h.oldSize), p + 32);
    qToLittleEndian<quint64>(quint64(h.newSize), p + 40);
    qToLittleEndian<quint64>(quint64(h.from), p + 48);
    qToLittleEndian<quint64>(quint64(h.length), p + 56);
    qToLittleEndian<quint64>(h.oldSum, p + 64);
    // Covers bytes 0 to 71, which is all but the sum itself. oldSum is among them, so it must be
    // final before encode is called.
    Checksum sum;
    sum.add(p, 72);
    qToLittleEndian<quint64>(sum.value(), p + 72);
    return out;
}

// False for anything but a whole header of this format.
bool decode(const QByteArray& bytes, Header& h)
{
    if (bytes.size() != HeaderSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return false;
    const char* p = bytes.constData();
    if (qFromLittleEndian<quint32>(p + 8) != Version ||
        qFromLittleEndian<quint32>(p + 12) != HeaderSize)
        return false;
    Checksum sum;
    sum.add(bytes.constData(), 72);
    if (sum.value() != qFromLittleEndian<quint64>(p + 72))
        return false;
    h.device = qFromLittleEndian<quint64>(p + 16);
    h.inode = qFromLittleEndian<quint64>(p + 24);
    h.oldSize = qint64(qFromLittleEndian<quint64>(p + 32));
    h.newSize = qint64(qFromLittleEndian<quint64>(p + 40));
    h.from = qint64(qFromLittleEndian<quint64>(p + 48));
    h.length = qint64(qFromLittleEndian<quint64>(p + 56));
    h.oldSum = qFromLittleEndian<quint64>(p + 64);
    return true;
}

// One place a journal of the file may stand: a folder and a name in it.
struct Place
{
    QByteArray folder;
    QByteArray name;
    bool state = false; // the state folder, made when first needed
};

// The order is the order of preference: begin() takes the first place that works, and the readers
// stop at the first journal that matches. Writer and readers share this list, so they look in the
// same places. It is empty when the name is too long and there is no state folder.
std::vector<Place> placesFor(const QByteArray& target, const struct stat& st)
{
    std::vector<Place> places;
    const FileIo::PathParts parts = FileIo::SplitPath(target);
    // The dot and ".journal" add 9 bytes and ".tmp" another 4, so with a NAME_MAX of 255 a name of
    // up to 242 bytes fits; a longer one leaves only the state folder.
    const QByteArray beside = '.' + parts.name + ".journal";
    // Its temporary adds ".tmp".
    if (beside.size() + 4 <= NAME_MAX)
        places.push_back({FileIo::FolderOf(target), beside});
    const QByteArray state = StateFolder();
    if (!state.isEmpty()) {
        places.push_back({state,
                          QByteArray::number(quint64(st.st_dev), 16) + '-' +
                              QByteArray::number(quint64(st.st_ino), 16) + ".journal",
                          true});
    }
    return places;
}

// Opened for reading, not with O_PATH, because the descriptor is also used to fsync the folder.
int openFolder(const QByteArray& folder)
{
    int fd;
    do {
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The state folder and those above it that are missing, for this user alone.
bool makeFolder(const QByteArray& folder)
{
    // A folder that exists is taken with the mode it has; 0700 goes only to those created here.
    struct stat st;
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Missing parents are made first, by recursion. A folder that is its own parent ends it.
    const QByteArray parent = FileIo::FolderOf(folder);
    if (parent == folder || (errno == ENOENT && !makeFolder(parent)))
        return false;
    // EEXIST counts as success, as another process may have made the folder since the stat.
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

// The size the file may have while its save runs or its rollback does.
bool sizeFits(const Header& h, qint64 size)
{
    return size >= std::min(h.oldSize, h.newSize) && size <= std::max(h.oldSize, h.newSize);
}

// The header of a journal that belongs to the file as it is now and whose
// old bytes are whole.
bool matches(int journal, const struct stat& st, Header& h)
{
    struct stat js;
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    if (::fstat(journal, &js) != 0 || !S_ISREG(js.st_mode) ||
        FileIo::ReadAt(journal, bytes.data(), HeaderSize, 0) != HeaderSize || !decode(bytes, h))
        return false;
    if (h.device != quint64(st.st_dev) || h.inode != quint64(st.st_ino) || h.from < 0 ||
        h.length < 0 || h.from + h.length != h.oldSize || h.newSize < h.from ||
        qint64(js.st_size) != HeaderSize + h.length || !sizeFits(h, qint64(st.st_size)))
        return false;
    Checksum sum;
    return FileIo::CopyRange(journal, HeaderSize, HeaderSize + h.length,
                             [&](const char* data, qsizetype size) {
                                 sum.add(data, size);
                                 return true;
                             }) &&
           sum.value() == h.oldSum;
}

// The old bytes back in their place, the file at its old length, synced.
bool apply(int journal, const Header& h, int fd)
{
    if (SafeFileWriter::Injected(Step::RollBack))
        return false;
    // At least one byte, even for a save that only appended: length is then 0, the loop is skipped
    // and the truncation alone restores the file.
    QByteArray chunk(qsizetype(std::min<qint64>(ChunkSize, std::max<qint64>(h.length, 1))),
                     Qt::Uninitialized);
    for (qint64 done = 0; done < h.length;) {
        const ssize_t n =
            FileIo::ReadAt(journal, chunk.data(), std::min<qint64>(chunk.size(), h.length - done),
                           HeaderSize + done);
        if (n <= 0) {
            // An early end of the journal sets no errno, so one is supplied for the caller to
            // report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!FileIo::WriteAllAt(fd, chunk.constData(), qsizetype(n), h.from + done))
            return false;
        done += n;
    }
    // Cuts off what a longer new content added. The fsync must succeed before the caller removes
    // the journal, or a power loss could leave neither content whole.
    return FileIo::Truncate(fd, h.oldSize) && ::fsync(fd) == 0;
}

// Removes the journal's name and syncs its folder.
bool unlinkSynced(int folder, const QByteArray& name)
{
    if (SafeFileWriter::Injected(Step::JournalRemove))
        return false;
    // A name already gone is fine, which lets a removal whose sync failed be tried again.
    if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
        return false;
    // Without this a power loss could bring the name back, and the next access would undo a save
    // that had been reported as done.
    return ::fsync(folder) == 0;
}

// A whole new name for the synced temporary, never over another journal.
bool giveName(int folder, const QByteArray& temp, const QByteArray& name)
{
    // EEXIST ends here as a failure, so begin() moves on to the next place and the other journal
    // stays. EINVAL or ENOSYS means that the file system or kernel lacks the flag.
    if (::renameat2(folder, temp.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // No such rename here; the file's lock keeps other saves of it away.
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, temp.constData(), folder, name.constData()) == 0;
}

} // namespace

// The result doesn't depend on how the bytes are split between calls. With 20 bytes pending, a
// call with 50 takes 12 to complete a block, mixes one more block of 32 and keeps 6 pending.
void Checksum::add(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    m_total += quint64(size);
    if (m_pendingSize > 0) {
        const qsizetype take = std::min<qsizetype>(size, 32 - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, p, size_t(take));
        m_pendingSize += int(take);
        p += take;
        size -= take;
        if (m_pendingSize < 32)
            return;
        for (std::ptrdiff_t i = 0; i < 4; ++i)
            m_lanes[i] = round64(m_lanes[i], qFromLittleEndian<quint64>(m_pending + 8 * i));
        m_pendingSize = 0;
    }
    for (; size >= 32; p += 32, size -= 32) {
        for (std::ptrdiff_t i = 0; i < 4; ++i)
            m_lanes[i] = round64(m_lanes[i], qFromLittleEndian<quint64>(p + 8 * i));
    }
    // Fewer than 32 bytes are left here, so they fit, and the next call can count on an incomplete
    // block.
    std::memcpy(m_pending, p, size_t(size));
    m_pendingSize = int(size);
}

// Works on copies and leaves the state alone, so more bytes may be added afterwards. Inputs under
// 32 bytes never reached the lanes and start from P5 instead.
quint64 Checksum::value() const
{
    quint64 h;
    if (m_total >= 32) {
        h = rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18);
        for (const quint64 lane : m_lanes)
            h = (h ^ round64(0, lane)) * P1 + P4;
    } else {
        h = P5;
    }
    h += m_total;
    const unsigned char* p = m_pending;
    int left = m_pendingSize;
    // The 0 to 31 pending bytes go in as words of 8, then at most one of 4, then single bytes: 15
    // left make one, one and three steps.
    for (; left >= 8; p += 8, left -= 8)
        h = rotl(h ^ round64(0, qFromLittleEndian<quint64>(p)), 27) * P1 + P4;
    if (left >= 4) {
        h = rotl(h ^ (quint64(qFromLittleEndian<quint32>(p)) * P1), 23) * P2 + P3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left)
        h = rotl(h ^ (quint64(*p) * P5), 11) * P1;
    // The final mixing spreads every input bit over the whole result.
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

QByteArray StateFolder()
{
    // A relative path is ignored, as it would name a different folder for each working directory,
    // and a journal left by one run would not be found by the next.
    const QByteArray given = qgetenv("XDG_STATE_HOME");
    if (given.startsWith('/'))
        return given + "/vornic";
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        // The account's entry stands in when HOME is unset or relative. Its strings lie in static
        // storage, hence the copy.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? QByteArray(pw->pw_dir) : QByteArray();
    }
    if (!home.startsWith('/'))
        return QByteArray();
    return home + "/.local/state/vornic";
}

// Any entry under the name counts, even a dangling link or a journal that doesn't match, so true
// is only a reason to look closer.
bool Present(const QByteArray& target, const struct stat& st)
{
    for (const Place& place : placesFor(target, st)) {
        struct stat js;
        const QByteArray path = place.folder + '/' + place.name;
        // PATH_MAX includes the ending zero byte, hence the strict comparison. A longer path is
        // looked up relative to its opened folder.
        if (path.size() < PATH_MAX) {
            if (::lstat(path.constData(), &js) == 0)
                return true;
            continue;
        }
        const Fd folder(openFolder(place.folder));
        if (folder.get() >= 0 &&
            ::fstatat(folder.get(), place.name.constData(), &js, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
    }
    return false;
}

Recovery RollBackHot(const QByteArray& target, int fd, struct stat& st)
{
    // Most saves find none: a stat of each place, nothing opened.
    if (!Present(target, st))
        return Recovery::None;
    for (const Place& place : placesFor(target, st)) {
        const Fd folder(openFolder(place.folder));
        if (folder.get() < 0)
            continue;
        // O_NONBLOCK keeps a FIFO under this name from hanging the open, and matches() then
        // refuses it as no regular file. O_NOFOLLOW refuses a symbolic link.
        const Fd journal(::openat(folder.get(), place.name.constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        Header h;
        if (journal.get() < 0 || !matches(journal.get(), st, h))
            continue;
        // The order matters: apply() syncs the old bytes before the journal's name goes. If only
        // the removal or the fstat fails, the result is still Failed although the old bytes are
        // back.
        if (!apply(journal.get(), h, fd) || !unlinkSynced(folder.get(), place.name) ||
            ::fstat(fd, &st) != 0) {
            // Kept aside because logging may change errno, which the caller reads.
            const int error = errno;
            qCDebug(lcVornicSettings, "%s: rolling back from %s/%s failed: %s", target.constData(),
                    place.folder.constData(), place.name.constData(), std::strerror(error));
            errno = error;
            return Recovery::Failed;
        }
        qCDebug(lcVornicSettings, "%s: rolled back %lld bytes from %s/%s", target.constData(),
                static_cast<long long>(h.length), place.folder.constData(), place.name.constData());
        return Recovery::RolledBack;
    }
    return Recovery::None;
}

int OldContent(const QByteArray& target, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    // The file is only read. The save leaves the bytes before h.from alone, so the old content is
    // those from the file followed by the journal's: for 1000 bytes changed from 400, 400 of one
    // and 600 of the other.
    for (const Place& place : placesFor(target, st)) {
        const Fd folder(openFolder(place.folder));
        const Fd journal(folder.get() < 0
                             ? -1
                             : ::openat(folder.get(), place.name.constData(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        Header h;
        if (journal.get() < 0 || !matches(journal.get(), st, h))
            continue;
        int where = 0;
        Fd out(FileIo::AnonymousFile(where));
        // Runs on across both copies, so the journal's bytes land right after the file's.
        qint64 at = 0;
        const auto put = [&](const char* data, qsizetype size) {
            const bool ok = FileIo::WriteAllAt(out.get(), data, size, at);
            at += size;
            return ok;
        };
        if (out.get() >= 0 && FileIo::CopyRange(fd, 0, h.from, put) &&
            FileIo::CopyRange(journal.get(), HeaderSize, HeaderSize + h.length, put))
            return out.release();
        return -1;
    }
    return -1;
}

namespace {

// The journal's temporary in its folder. A temporary that a kill left is of
// this file, whose lock is ours. Whoever may read the file may read its old
// bytes.
int openTemporary(int folder, const QByteArray& temp, const struct stat& st)
{
    if (folder < 0 || SafeFileWriter::Injected(Step::Journal))
        return -1;
    // O_TRUNC without O_EXCL reuses a leftover temporary. Opened for reading too, as a later
    // rollBack() reads the old bytes through this same descriptor.
    return ::openat(folder, temp.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                    st.st_mode & 0666);
}

// The old bytes of `fd` from h.from to h.oldSize after the header's room,
// then the header with their checksum.
bool writeOldBytes(int journal, int fd, Header h)
{
    Checksum sum;
    // The buffer starts with 80 zero bytes, which hold the header's room and stay out of the sum.
    // They lack the magic, so decode refuses the file until the real header is written last.
    QByteArray buffer(HeaderSize, '\0');
    qint64 at = 0;
    const auto flush = [&] {
        const bool ok = FileIo::WriteAllAt(journal, buffer.constData(), buffer.size(), at);
        at += buffer.size();
        buffer.clear();
        return ok;
    };
    const auto gather = [&](const char* data, qsizetype size) {
        sum.add(data, size);
        // Flushing before the append gathers small pieces into few writes. The last flush below
        // writes the rest, and the header's room even when there are no old bytes.
        if (buffer.size() + size > ChunkSize && !flush())
            return false;
        buffer.append(data, size);
        return true;
    };
    if (SafeFileWriter::Injected(Step::JournalWrite) ||
        !FileIo::CopyRange(fd, h.from, h.oldSize, gather) || !flush())
        return false;
    h.oldSum = sum.value();
    return FileIo::WriteAllAt(journal, encode(h).constData(), HeaderSize, 0);
}

} // namespace

bool Journal::begin(const QByteArray& target, int fd, const struct stat& st, qint64 from,
                    qint64 newSize)
{
    // Kept for rollBack(), which builds its range from these instead of reading the header.
    m_from = from;
    m_oldSize = qint64(st.st_size);
    Header h;
    h.device = quint64(st.st_dev);
    h.inode = quint64(st.st_ino);
    h.oldSize = m_oldSize;
    h.newSize = newSize;
    h.from = from;
    h.length = m_oldSize - from;
    // Reported when there is no place to try at all; otherwise the error of the last place tried
    // stands.
    int error = EACCES;
    for (const Place& place : placesFor(target, st)) {
        if (place.state && !makeFolder(place.folder)) {
            error = errno;
            continue;
        }
        Fd folder(openFolder(place.folder));
        const QByteArray temp = place.name + ".tmp";
        Fd journal(openTemporary(folder.get(), temp, st));
        if (journal.get() < 0) {
            error = errno;
            continue;
        }
        bool named = false;
        // Each step relies on the one before: the bytes are synced before they get the name, and
        // the name is synced before the caller may touch the file.
        const bool synced =
            writeOldBytes(journal.get(), fd, h) && !SafeFileWriter::Injected(Step::JournalSync) &&
            ::fsync(journal.get()) == 0 && (named = giveName(folder.get(), temp, place.name)) &&
            ::fsync(folder.get()) == 0;
        if (!synced) {
            // Saved before the unlinks can change it. The final name is removed only if this call
            // gave it, since otherwise it may belong to another journal.
            error = errno;
            ::unlinkat(folder.get(), temp.constData(), 0);
            // Named, but perhaps not for good: the file is untouched, so the
            // journal goes.
            if (named)
                ::unlinkat(folder.get(), place.name.constData(), 0);
            continue;
        }
        // Both descriptors stay open for rollBack() and finish(), which then need no path lookup.
        m_folder.reset(folder.release());
        m_fd.reset(journal.release());
        m_name = place.name;
        m_named = true;
        return true;
    }
    errno = error;
    return false;
}

bool Journal::rollBack(int fd)
{
    // Only the fields apply() reads are filled.
    Header h;
    h.from = m_from;
    h.oldSize = m_oldSize;
    h.length = m_oldSize - m_from;
    // The open descriptor keeps the old bytes readable even when finish() has removed the name but
    // failed to sync the folder, so a rollback still works then.
    if (m_fd.get() < 0 || !apply(m_fd.get(), h, fd))
        return false;
    // A failed removal doesn't change the result, since the file is already restored. The journal
    // that stays would only put the same bytes back.
    if (m_named && unlinkSynced(m_folder.get(), m_name))
        m_named = false;
    return true;
}

// Call it only after the new content is synced, as the way back goes with the name. Without a
// named journal it succeeds at once.
bool Journal::finish()
{
    if (!m_named)
        return true;
    // m_named stays true on failure, so the rollBack() that follows tries the removal again.
    if (!unlinkSynced(m_folder.get(), m_name))
        return false;
    m_named = false;
    return true;
}

} // namespace RollbackJournal
