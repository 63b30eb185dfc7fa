// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

// A folder that takes no new file: immutable for root (who ignores
// permission bits), without write permission for anyone else.
class ClosedFolder
{
public:
    explicit ClosedFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_closed = ::geteuid() != 0 ? ::chmod(m_folder.constData(), 0555) == 0 : setImmutable(true);
    }
    ~ClosedFolder()
    {
        if (::geteuid() != 0)
            ::chmod(m_folder.constData(), 0755);
        else
            setImmutable(false);
    }
    bool closed() const { return m_closed; }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool done = false;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    QByteArray m_folder;
    bool m_closed = false;
};

// A real full disk: a small tmpfs, where root may mount one.
class FullTmpfs
{
public:
    explicit FullTmpfs(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted =
            ::geteuid() == 0 && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullTmpfs()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Takes every free block.
    void fill() const
    {
        const QByteArray filler = m_folder + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The user's state folder, where journals of files in closed folders go, in
// a folder of the test's own for its lifetime.
class StateHome
{
public:
    StateHome()
        : m_old(qgetenv("XDG_STATE_HOME")), m_had(qEnvironmentVariableIsSet("XDG_STATE_HOME"))
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()));
    }
    ~StateHome()
    {
        if (m_had)
            qputenv("XDG_STATE_HOME", m_old);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    // Where the journals stand.
    QString folder() const { return m_dir.filePath(QStringLiteral("vornic")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_had;
};
