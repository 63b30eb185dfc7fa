// SPDX-License-Identifier: MIT
#include "settings/EIniFileException.h"
#include "settings/SafeFileWriter.h"
#include "settings/TIniFile.h"

#include "IniTestFiles.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Checks what saving a TIniFile does to the file on disk: its bytes, inode, mode, owner, ACLs and
// folder. A test lays out files in a temporary folder, saves through WriteString and UpdateFile,
// then compares the result with what stood there before. An ordinary file is expected to be
// replaced by rename, while a file with a second hard link or in a closed folder must be rewritten
// in place. The parameterised fixtures further down reuse this one for refused writes and injected
// failures. Some tests change state of the whole process (umask, TMPDIR, a resource limit, the
// fault hook) and put it back, so they cannot share a process with tests running at the same time.
class IniCommitTest : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("vornic.INI")) const
    {
        return m_dir.filePath(name);
    }

    // Temporaries and journals begin with a dot, so Hidden is needed to notice a leftover. System
    // adds FIFOs and dangling links, which QDir otherwise leaves out and which the refusal cases
    // create.
    QStringList folderEntries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Uses lstat, so for a symbolic link this is the inode of the link itself, not of its target.
    static ino_t inode(const QString& p)
    {
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    }

    // Uses stat, which follows links, so a link reports its target's mode. The mask drops the file
    // type and keeps the permission, setuid, setgid and sticky bits.
    static mode_t mode(const QString& p)
    {
        struct stat st
        {
        };
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 07777;
    }

    // Calls UpdateFile explicitly so that a failed commit reaches the test as an exception before
    // the destructor runs.
    static void save(const QString& p, const QByteArray& value)
    {
        TIniFile ini(p);
        ini.WriteString("S", "K", value);
        ini.UpdateFile();
    }

    // Declared before m_dir, so it is built first and outlives the temporary folder.
    const StateHome m_state;
    QTemporaryDir m_dir;
};

TEST_F(IniCommitTest, ReplacesTheFileByRenameAndLeavesNothingElse)
{
    writeBytes(path(), "[S]\r\nK=old\r\n");
    const ino_t before = inode(path());

    save(path(), "new");

    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number. A different number therefore shows that a new file took the name.
    EXPECT_NE(inode(path()), before);
    EXPECT_EQ(readBytes(path()), "[S]\r\nK=new\r\n");
    EXPECT_EQ(folderEntries(), QStringList(QStringLiteral("vornic.INI")));
}

TEST_F(IniCommitTest, HardLinkedFileIsRewrittenInPlaceAndKeepsItsTwin)
{
    // Small content goes in one write; a large one through a temporary file.
    for (const qsizetype padding : {qsizetype(0), SafeFileWriter::InMemoryLimit + 1}) {
        const QByteArray tail = "; " + QByteArray(padding, 'p') + "\r\n";
        writeBytes(path(), "[S]\r\nK=old\r\n" + tail);
        const QString twin = path(QStringLiteral("twin.INI"));
        ASSERT_EQ(
            ::link(QFile::encodeName(path()).constData(), QFile::encodeName(twin).constData()), 0);
        // A rename would give path() a new inode and leave the twin with the old text. The same
        // inode and equal bytes under both names show that the link survived.
        const ino_t before = inode(path());

        save(path(), "new");

        EXPECT_EQ(inode(path()), before);
        EXPECT_EQ(readBytes(path()), "[S]\r\nK=new\r\n" + tail) << padding;
        EXPECT_EQ(readBytes(twin), readBytes(path()));
        EXPECT_EQ(folderEntries(),
                  QStringList({QStringLiteral("twin.INI"), QStringLiteral("vornic.INI")}));
        // link() fails if the new name exists, so the twin has to go before the second pass.
        ASSERT_TRUE(QFile::remove(twin));
    }
}

TEST_F(IniCommitTest, KeepsTheOwnerOfAnotherUsersFile)
{
    // Started as root, a save creates its new file as root's, so the old owner survives only if
    // the save hands the file back.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    writeBytes(path(), "[S]\r\nK=old\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);

    save(path(), "new");

    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(readBytes(path()), "[S]\r\nK=new\r\n");
}

TEST_F(IniCommitTest, WritableFileInAClosedFolderIsRewrittenInPlace)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QString file = path(QStringLiteral("sub/vornic.INI"));
    writeBytes(file, "; hand written\r\n[S]\r\nK=old\r\n[T]\r\nX=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    const ino_t before = inode(file);
    {
        // The inner block ends the closure before the checks below look into the folder. The file
        // itself stays writable with mode 0666, so the folder alone stands in the way of a
        // temporary file.
        const ClosedFolder closed(path(QStringLiteral("sub")));
        if (!closed.closed())
            GTEST_SKIP() << "this file system cannot close a folder";

        EXPECT_NO_THROW(save(file, "new"));
        // A new file there is refused all the same.
        TIniFile other(path(QStringLiteral("sub/other.INI")));
        // The refusal is expected from WriteString already, before any UpdateFile.
        EXPECT_THROW(other.WriteString("S", "K", "v"), EIniFileException);
    }
    EXPECT_EQ(readBytes(file), "; hand written\r\n[S]\r\nK=new\r\n[T]\r\nX=1\r\n");
    EXPECT_EQ(inode(file), before);
    EXPECT_EQ(mode(file), mode_t(0666));
    EXPECT_EQ(QDir(path(QStringLiteral("sub")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList(QStringLiteral("vornic.INI")));
}

TEST_F(IniCommitTest, SaveRemovesItsOwnStaleTemporariesAndNothingElse)
{
    writeBytes(path(), "[S]\r\nK=old\r\n");
    // What a save killed half-way left behind in earlier versions.
    for (const char* stale : {".vornic.INI.1a2b3c4d.tmp", ".vornic.INI.0.tmp"})
        writeBytes(path(QString::fromLatin1(stale)), "[S]\r\nK=half");
    // Each name misses the pattern of the two stale ones, a leading dot and one to eight lowercase
    // hex digits before ".tmp", in some way: capitals, nine digits, no digits, letters beyond f,
    // no leading dot, a further suffix or another file's name.
    const QStringList others = {
        QStringLiteral(".vornic.INI.1A2B.tmp"),  QStringLiteral(".vornic.INI.123456789.tmp"),
        QStringLiteral(".vornic.INI..tmp"),      QStringLiteral(".vornic.INI.xyz.tmp"),
        QStringLiteral("vornic.INI.1a2b.tmp"),   QStringLiteral(".vornic.INI.1a2b.tmp.bak"),
        QStringLiteral(".other.INI.1a2b.tmp"),   QStringLiteral("vornic.INI.bak"),
        QStringLiteral(".vornic.INI.backup.tmp")};
    for (const QString& name : others)
        writeBytes(path(name), "mine");
    // "ab" and "cd" are valid hex, so these two names do match. They must stay because one is a
    // folder and the other a symbolic link, not regular files.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral(".vornic.INI.ab.tmp")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("vornic.INI.bak"), path(QStringLiteral(".vornic.INI.cd.tmp"))));

    save(path(), "new");

    QStringList expected = others;
    expected << QStringLiteral(".vornic.INI.ab.tmp") << QStringLiteral(".vornic.INI.cd.tmp")
             << QStringLiteral("vornic.INI");
    // QDir's own order need not agree with QStringList::sort, so both lists are sorted the same
    // way before they are compared.
    expected.sort();
    QStringList entries = folderEntries();
    entries.sort();
    EXPECT_EQ(entries, expected);
    // The link named like a temporary points here, so this also shows that the cleanup did not
    // reach through it.
    EXPECT_EQ(readBytes(path(QStringLiteral("vornic.INI.bak"))), "mine");
}

TEST_F(IniCommitTest, StaleTemporaryThatASaveHoldsStays)
{
    writeBytes(path(), "[S]\r\nK=old\r\n");
    // Another program's save, busy writing its temporary, holds it locked.
    const QString live = path(QStringLiteral(".vornic.INI.5eed.tmp"));
    // Both "5eed" and "dead" are hex, so the lock is the one thing that sets the two files apart.
    const QString stale = path(QStringLiteral(".vornic.INI.dead.tmp"));
    writeBytes(live, "[S]\r\nK=half");
    writeBytes(stale, "[S]\r\nK=half");
    const int held = ::open(QFile::encodeName(live).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    // flock belongs to the open file description, not to the process. A second open of the same
    // file conflicts with it even here, which lets the test play the other program.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    save(path(), "new");

    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_FALSE(QFileInfo::exists(stale));
    ::close(held);
    // Closing the descriptor released the lock, so the next save may treat the file as stale and
    // remove it.
    save(path(), "newer");
    EXPECT_EQ(folderEntries(), QStringList(QStringLiteral("vornic.INI")));
}

TEST_F(IniCommitTest, LargeFileInPlaceNeedsNoTemporaryFolder)
{
    // The key first, then more than the writer stages in memory.
    const QByteArray tail = "; " + QByteArray(SafeFileWriter::InMemoryLimit + 1, 'p') + "\r\n";
    writeBytes(path(), "[S]\r\nK=old\r\n" + tail);
    // The second link forces the in-place path; without it the file would be replaced by rename.
    const QString twin = path(QStringLiteral("twin.INI"));
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(twin).constData()),
              0);
    const QByteArray before = qgetenv("TMPDIR");
    // A file where the temporary folder should be: nothing can be made there.
    writeBytes(path(QStringLiteral("not a folder")), "x");
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("not a folder"))));
    // A non-fatal check, so the test goes on to restore TMPDIR even when the save throws.
    EXPECT_NO_THROW(save(path(), "new"));
    // A null array means the variable was not set at all, which differs from being set to nothing,
    // so it is removed again instead of set.
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
    // Read through the twin: after a rename it would still show the old text.
    EXPECT_EQ(readBytes(twin), "[S]\r\nK=new\r\n" + tail);
}

// What `getfacl` lists for a file, without its name.
QByteArray aclOf(const QString& file)
{
    // Numeric output keeps the ids as they are, whether or not the system has a name for them, so
    // the text can be searched for "user:65534". If getfacl cannot run, the result is empty.
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), file});
    getfacl.waitForFinished(10000);
    return getfacl.readAllStandardOutput();
}

TEST_F(IniCommitTest, KeepsAclsAndExtendedAttributes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        GTEST_SKIP() << "needs setfacl (Debian's acl package)";
    writeBytes(path(), "[S]\r\nK=old\r\n");
    const QByteArray native = QFile::encodeName(path());
    // A second user whom the ACL lets write, and an attribute of the user's.
    if (QProcess::execute(QStringLiteral("setfacl"),
                          {QStringLiteral("-m"), QStringLiteral("u:65534:rw"), path()}) != 0 ||
        ::setxattr(native.constData(), "user.vornic.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs or user attributes";
    const QByteArray acl = aclOf(path());
    // Makes sure the listing really shows the entry; otherwise the comparison after the save could
    // pass on two empty outputs.
    ASSERT_TRUE(acl.contains("user:65534:rw-")) << acl.constData();
    // With an ACL the group bits of the mode hold the ACL mask. A file of mode 0644 given
    // u:65534:rw turns into 0664, so the bits are read after setfacl, not before.
    const mode_t bits = mode(path());

    save(path(), "new");

    EXPECT_EQ(readBytes(path()), "[S]\r\nK=new\r\n");
    EXPECT_EQ(aclOf(path()), acl);
    EXPECT_EQ(mode(path()), bits);
    // The attribute is stored as four bytes without a terminator; the zeroed buffer supplies one
    // for the string comparison.
    char value[16] = {};
    EXPECT_EQ(::getxattr(native.constData(), "user.vornic.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
}

TEST_F(IniCommitTest, DropsADefaultAclTheOldFileDidNotHave)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        GTEST_SKIP() << "needs setfacl (Debian's acl package)";
    // Written before the default ACL is set, so this file has no inherited entry. The file that
    // replaces it would get one from the folder unless the save takes it off.
    writeBytes(path(), "[S]\r\nK=old\r\n");
    const QByteArray acl = aclOf(path());
    // A new file in the folder would inherit this.
    if (QProcess::execute(QStringLiteral("setfacl"),
                          {QStringLiteral("-d"), QStringLiteral("-m"),
                           QStringLiteral("u:65534:rwx"), m_dir.path()}) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs";

    save(path(), "new");

    EXPECT_EQ(aclOf(path()), acl);
}

TEST_F(IniCommitTest, KeepsPermissionBits)
{
    // 0604 gives others more than the group, and 0755 has execute bits, so a result built from a
    // usual creation mode and umask would not match them all.
    for (const mode_t bits : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0755)}) {
        writeBytes(path(), "[S]\r\nK=old\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), bits), 0);
        save(path(), "new");
        EXPECT_EQ(mode(path()), bits) << std::oct << bits;
    }
}

TEST_F(IniCommitTest, NewFileFollowsTheUmask)
{
    // A new file is expected with 0666 less the umask: 0666 & ~027 = 0640. The umask holds for the
    // whole process, so it is put back before the check.
    const mode_t old = ::umask(027);
    save(path(), "v");
    ::umask(old);
    EXPECT_EQ(mode(path()), mode_t(0640));
}

TEST_F(IniCommitTest, ReplacesTheFileALinkPointsTo)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    const QString target = path(QStringLiteral("real/target.INI"));
    writeBytes(target, "; kept\r\n[S]\r\nK=old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // A relative link to a relative link.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/target.INI"), path(QStringLiteral("middle"))));
    // The chain is vornic.INI -> middle -> real/target.INI. Each relative target counts from the
    // folder that holds the link, not from the working directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("middle"), path()));

    save(path(), "new");

    // A rename onto path() itself would put a regular file where the link was. The save has to
    // follow both links and replace the file at their end.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("middle"))).isSymLink());
    EXPECT_EQ(readBytes(target), "; kept\r\n[S]\r\nK=new\r\n");
    EXPECT_EQ(mode(target), mode_t(0640));
    // The temporary belongs beside the target, so this is the folder where a leftover would show.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("real")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList(QStringLiteral("target.INI")));
}

TEST_F(IniCommitTest, DanglingLinkCreatesItsTarget)
{
    // The target does not exist, but its folder does, which is what separates this from the
    // LinkIntoMissingFolder case below.
    const QString target = path(QStringLiteral("target.INI"));
    ASSERT_TRUE(QFile::link(target, path()));
    save(path(), "v");
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(readBytes(target), "[S]\r\nK=v\r\n");
}

// Writes the platform would refuse ---------------------------------------------

struct RefusedCase
{
    const char* name;
    const char* file; // relative to the temporary folder
    // Runs before the TIniFile is made. It returns void because the ASSERT macros need that, and a
    // failed one leaves just the lambda, not the test.
    std::function<void(const QString& folder)> prepare;
    const char* reason; // what the log says beside the box
};

// The name becomes the last part of the test's name, as in
// Failures/IniRefusedTest.FirstWriteThrowsWithThePath/MissingFolder, so it must be unique and made
// of ASCII letters, digits or underscores.
const std::vector<RefusedCase> refusedCases = {
    {"MissingFolder", "missing/vornic.INI", [](const QString&) {}, "No such file or directory"},
    {"MissingFolderNonAscii", "Zähler fehlt/vornic.INI", [](const QString&) {},
     "No such file or directory"},
    {"DirectoryAtThePath", "vornic.INI",
     [](const QString& folder) { ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("vornic.INI"))); },
     "Is a directory"},
    {"FileAsFolder", "plain/vornic.INI",
     [](const QString& folder) { writeBytes(folder + QStringLiteral("/plain"), "x"); },
     "Not a directory"},
    {"LinkIntoMissingFolder", "vornic.INI",
     [](const QString& folder) {
         ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone/target.INI"),
                                 folder + QStringLiteral("/vornic.INI")));
     },
     "No such file or directory"},
    {"FifoAtThePath", "vornic.INI",
     [](const QString& folder) {
         // Opening a FIFO for writing normally waits for a reader, so this case also shows that
         // the refusal comes without hanging.
         ASSERT_EQ(
             ::mkfifo(QFile::encodeName(folder + QStringLiteral("/vornic.INI")).constData(), 0600),
             0);
     },
     "Invalid argument"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniRefusedTest : public IniCommitTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(IniRefusedTest, FirstWriteThrowsWithThePath)
{
    const RefusedCase& c = GetParam();
    c.prepare(m_dir.path());
    const QString file = path(QString::fromUtf8(c.file));
    // Taken after prepare, so it holds what the case set up. The comparison comes after the block
    // that owns ini, and so covers what its destructor does as well.
    const QStringList before = folderEntries();
    {
        TIniFile ini(file);
        try {
            ini.WriteString("SETTINGS", "WINDOW TOP", "280");
            FAIL() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.toStdString());
            // The path reported is the one the caller gave, even for the link case, where the
            // folder that is missing belongs to the target.
            EXPECT_EQ(e.path(), file);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
    EXPECT_EQ(folderEntries(), before);
}

INSTANTIATE_TEST_SUITE_P(Failures, IniRefusedTest, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Refusals that only permission bits cause, which root does not meet.
struct PermissionCase
{
    const char* name;
    mode_t fileMode;
    mode_t folderMode;
};

// A file mode of 0: no file yet. A writable file in a read-only folder is
// no refusal (WritableFileInAClosedFolderIsRewrittenInPlace).
const PermissionCase permissionCases[] = {
    {"ReadOnlyFile", 0444, 0755},
    {"NewFileInReadOnlyFolder", 0, 0555},
    {"ReadOnlyFileInReadOnlyFolder", 0444, 0555},
    {"UnreadableFile", 0200, 0755},
};

void PrintTo(const PermissionCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniPermissionTest : public IniCommitTest, public ::testing::WithParamInterface<PermissionCase>
{
};

TEST_P(IniPermissionTest, WriteIsRefusedAndTheFileKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    const PermissionCase& c = GetParam();
    // A subfolder takes the restricted mode, so the temporary folder itself stays open.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QString folder = path(QStringLiteral("sub"));
    const QString file = path(QStringLiteral("sub/vornic.INI"));
    const QByteArray old("[S]\r\nK=old\r\n");
    if (c.fileMode != 0) {
        writeBytes(file, old);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
    }
    // Comes after the file is written, since a folder of mode 0555 would refuse to create it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    {
        TIniFile ini(file);
        try {
            // Even a file that may be written but not read (0200) must be refused here: a save
            // keeps the rest of the file, which it could not read.
            ini.WriteString("S", "K", "new");
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.reason(), "Permission denied");
        }
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder is open again by now, so the file can be looked at and the temporary folder
    // emptied. The file's mode is put back too before reading, because 0200 would refuse that.
    if (c.fileMode == 0) {
        EXPECT_FALSE(QFileInfo::exists(file));
        return;
    }
    ::chmod(QFile::encodeName(file).constData(), 0644);
    EXPECT_EQ(readBytes(file), old);
}

INSTANTIATE_TEST_SUITE_P(Failures, IniPermissionTest, ::testing::ValuesIn(permissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniCommitTest, RefusalArrivesAtTheWriteThatMeetsIt)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QString file = path(QStringLiteral("sub/vornic.INI"));
    TIniFile ini(file);
    ini.WriteString("S", "A", "1");
    // rmdir succeeds on an empty folder alone, so this also shows that the first WriteString left
    // nothing on disk. The second one must then notice that the folder is gone.
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("sub")));
    EXPECT_THROW(ini.WriteString("S", "B", "2"), EIniFileException);
    // The refused write does not clear the trouble: the value "A" is still unsaved and has nowhere
    // to go.
    EXPECT_THROW(ini.UpdateFile(), EIniFileException);
}

// A commit that fails while writing (as on a full disk) keeps the old file.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Once ignored,
        // the write fails with EFBIG instead, so the signal is dealt with before the limit is
        // lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        // Lowers the soft limit alone. The hard limit stays, so the old value can be put back
        // without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the limit is lifted while the signal is still ignored.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(IniCommitTest, FailedCommitThrowsAndKeepsTheOldFile)
{
    const QByteArray old("; hand written\r\n[S]\r\nK=old\r\n");
    writeBytes(path(), old);
    {
        TIniFile ini(path());
        ini.WriteString("S", "K", QByteArray(8192, 'v'));
        {
            // The value alone has 8192 bytes, so the new file cannot fit into 4096. The limit
            // covers every file the process writes, hence the narrow block around the commit.
            const FileSizeLimit limit(4096);
            try {
                ini.UpdateFile();
                FAIL() << "no exception";
            } catch (const EIniFileException& e) {
                EXPECT_EQ(std::string(e.what()), "Unable to write to " + path().toStdString());
            }
        }
        // The caller was told the file was not written: the destructor must
        // not write it after all, although it now could.
    }
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(folderEntries(), QStringList(QStringLiteral("vornic.INI")));
}

// Failures injected at each step of a save ---------------------------------------

class FaultAt
{
public:
    // Installs one hook for all SafeFileWriter steps. It returns the given errno at the chosen
    // step and 0, no fault, at the others.
    FaultAt(SafeFileWriter::Step step, int error)
    {
        SafeFileWriter::SetFaultForTesting(
            [step, error](SafeFileWriter::Step at) { return at == step ? error : 0; });
    }
    // Clears the hook instead of restoring an earlier one, so two of these must not overlap. A
    // copy would clear it early too, which is why copying is deleted.
    ~FaultAt() { SafeFileWriter::SetFaultForTesting({}); }
    FaultAt(const FaultAt&) = delete;
    FaultAt& operator=(const FaultAt&) = delete;
};

struct FaultCase
{
    const char* name;
    // True gives the file a second hard link, which sends the save down the in-place path; false
    // lets it replace the file by rename.
    bool inPlace;
    SafeFileWriter::Step step;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

using Step = SafeFileWriter::Step;
const FaultCase faultCases[] = {
    {"ReplaceTemporary", false, Step::Temporary},
    {"ReplaceTemporaryWrite", false, Step::TemporaryWrite},
    {"ReplaceTemporarySync", false, Step::TemporarySync},
    {"ReplaceRename", false, Step::Rename},
    {"InPlaceStage", true, Step::Stage},
    {"InPlaceJournal", true, Step::Journal},
    {"InPlaceJournalWrite", true, Step::JournalWrite},
    {"InPlaceJournalSync", true, Step::JournalSync},
    {"InPlaceReserve", true, Step::Reserve},
    {"InPlaceWritePart", true, Step::WritePart},
    {"InPlaceWrite", true, Step::Write},
    {"InPlaceTruncate", true, Step::Truncate},
    {"InPlaceSync", true, Step::Sync},
    {"InPlaceJournalRemove", true, Step::JournalRemove},
};

class IniFaultTest : public IniCommitTest, public ::testing::WithParamInterface<FaultCase>
{
};

// The error reaches the caller exactly when the new content is not on disk,
// and then the file is byte for byte what it was. A full disk while
// replacing still leaves room to rewrite in place. A journal that could not
// be removed after the old bytes went back changes nothing for the next
// reader.
TEST_P(IniFaultTest, ErrorExactlyWhenTheOldFileStands)
{
    const FaultCase& c = GetParam();
    const QByteArray head = "; mine\r\n[S]\r\nK=";
    const QByteArray tail = "\r\n[T]\r\nX=1\r\n";
    const QByteArray old = head + QByteArray(3000, 'o') + tail;
    for (const int error : {ENOSPC, EDQUOT, EFBIG}) {
        // The old value has 3000 bytes, so these make the file grow, keep its size and shrink.
        for (const qsizetype length : {qsizetype(6000), qsizetype(3000), qsizetype(10)}) {
            SCOPED_TRACE(testing::Message() << "errno " << error << ", new length " << length);
            const QString twin = path(QStringLiteral("twin.INI"));
            // The twin of the pass before has to go first, or link() would fail because the name
            // exists.
            QFile::remove(twin);
            writeBytes(path(), old);
            if (c.inPlace) {
                ASSERT_EQ(::link(QFile::encodeName(path()).constData(),
                                 QFile::encodeName(twin).constData()),
                          0);
            }
            const QByteArray value(length, 'n');
            bool threw = false;
            {
                // Declared before ini and so destroyed after it: the fault is still armed when the
                // destructor of ini runs.
                const FaultAt fault(c.step, error);
                TIniFile ini(path());
                ini.WriteString("S", "K", value);
                try {
                    ini.UpdateFile();
                } catch (const EIniFileException& e) {
                    threw = true;
                    // The step's own error, not one met while undoing it.
                    EXPECT_EQ(e.reason(), std::strerror(error));
                }
            }
            const bool full = error == ENOSPC || error == EDQUOT;
            const bool shrinks = length < 3000;
            // In place, each step's fault throws, except that Truncate matters just when the file
            // shrinks: 10 bytes throw, 3000 and 6000 do not. When replacing, Rename throws for all
            // three errors and Temporary for none, since the save can fall back to rewriting in
            // place. TemporaryWrite and TemporarySync fall back on ENOSPC and EDQUOT, but throw on
            // EFBIG.
            const bool expectThrow =
                c.inPlace ? c.step != Step::Truncate || shrinks
                          : c.step == Step::Rename || (c.step != Step::Temporary && !full);
            EXPECT_EQ(threw, expectThrow);
            const QByteArray now = threw ? old : head + value + tail;
            EXPECT_EQ(readBytes(path()), now);
            QStringList expected = {QStringLiteral("vornic.INI")};
            if (c.inPlace) {
                EXPECT_EQ(readBytes(twin), readBytes(path()));
                expected.prepend(QStringLiteral("twin.INI"));
            }
            QStringList entries = folderEntries();
            // With its removal made to fail, the journal may still lie there, so it is left out of
            // this first comparison.
            if (c.step == Step::JournalRemove)
                entries.removeOne(QStringLiteral(".vornic.INI.journal"));
            EXPECT_EQ(entries, expected);
            // A fresh reader must see the old or the new value whole, cut to the length ReadString
            // returns. Reading also has to clear a leftover journal: the folder check two lines on
            // makes no exception for it.
            EXPECT_EQ(TIniFile(path()).ReadString("S", "K", ""),
                      now.mid(head.size(), qsizetype(threw ? 3000 : length))
                          .left(TIniFile::MaxValueLength));
            EXPECT_EQ(readBytes(path()), now);
            EXPECT_EQ(folderEntries(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, IniFaultTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniCommitTest, FullDiskKeepsTheFileOnBothPaths)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("full")));
    const FullTmpfs disk(path(QStringLiteral("full")));
    if (!disk.mounted())
        GTEST_SKIP() << "needs root and a tmpfs mount";
    const QString file = path(QStringLiteral("full/vornic.INI"));
    const QString twin = path(QStringLiteral("full/twin.INI"));
    const QByteArray old = "; mine\r\n[SETTINGS]\r\nWAV FILE=/a.wav\r\nSTART TIME=45\r\n"
                           "MY KEY=1\r\n[Other]\r\nX=1\r\n";
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "replaced");
        // Frees the space that the pass before used up, so that the old content can be written
        // again before the disk is filled.
        QFile::remove(twin);
        QFile::remove(path(QStringLiteral("full/filler")));
        writeBytes(file, old);
        if (inPlace) {
            ASSERT_EQ(
                ::link(QFile::encodeName(file).constData(), QFile::encodeName(twin).constData()),
                0);
        }
        disk.fill();

        // A long name needs blocks the disk does not have.
        {
            TIniFile ini(file);
            // More than 20000 bytes in place of a short path, so neither a temporary nor the file
            // itself can hold the new content.
            ini.WriteString("SETTINGS", "WAV FILE", "/" + QByteArray(20000, 'w') + ".wav");
            EXPECT_THROW(ini.UpdateFile(), EIniFileException);
        }
        EXPECT_EQ(readBytes(file), old);

        // A small change fits in the blocks the file has.
        {
            TIniFile ini(file);
            // "/b.wav" is as long as "/a.wav", so the file keeps its size. In the replaced pass
            // there is no room for a temporary, so the save has to fall back to rewriting in
            // place.
            ini.WriteString("SETTINGS", "WAV FILE", "/b.wav");
            EXPECT_NO_THROW(ini.UpdateFile());
        }
        EXPECT_EQ(readBytes(file), QByteArray(old).replace("/a.wav", "/b.wav"));
        EXPECT_FALSE(QDir(path(QStringLiteral("full")))
                         .entryList(QDir::Hidden | QDir::Files)
                         .filter(QStringLiteral(".tmp"))
                         .size());
    }
}

} // namespace
