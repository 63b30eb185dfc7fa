// SPDX-License-Identifier: MIT
#include "platform/SessionBusProbe.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A socket that takes connections into its queue and never reads or answers.
class SilentSocket
{
public:
    explicit SilentSocket(const QByteArray& path)
    {
        // Nothing here ever calls accept: the kernel completes a connection from the listen queue
        // by itself, so a client gets through and then hears nothing.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed first: the copy of the path leaves the last byte alone, so the name ends in a NUL
        // whatever its length.
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
        // The chain stops at the first call that fails, so bind never sees a descriptor of -1.
        // Tests assert the result before they probe, because a socket that is not there would give
        // another answer than a silent one.
        m_listening = m_fd >= 0 &&
                      ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    ~SilentSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// Puts a variable back at the end of the scope, also when a failed ASSERT leaves the test early.
// Whether it was set is kept apart from its value, since qgetenv gives an empty array both for an
// unset variable and for an empty one.
class EnvironmentVariable
{
public:
    explicit EnvironmentVariable(const char* name)
        : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {}
    ~EnvironmentVariable()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

TEST(SessionBusProbe, ABusThatNeverAnswersIsSilentWithinTheLimit)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bus")));
    SilentSocket bus(path);
    ASSERT_TRUE(bus.listening());
    EXPECT_EQ(ProbeSessionBus(QByteArray("unix:path=" + path), 200ms), SessionBusAnswer::Silent);
}

TEST(SessionBusProbe, NoBusThereIsNoneAndNotSilent)
{
    QTemporaryDir dir;
    // No address, an address that names no transport to connect to, and a path where no socket
    // exists.
    for (const QByteArray& address :
         {QByteArray(), QByteArray("disabled:"),
          QByteArray("unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("missing"))))})
        EXPECT_EQ(ProbeSessionBus(address, 2s), SessionBusAnswer::None) << address.constData();
}

TEST(SessionBusProbe, ARealBusAnswers)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess p;
    // With --fork the started process exits once the daemon runs in the background, so waiting for
    // its end is enough to have the whole output.
    p.start(daemon,
            {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--nopidfile"),
             QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    ASSERT_TRUE(p.waitForFinished());
    // The address comes first, then the pid. The pid is needed at the end because the forked
    // daemon is not the process that QProcess started.
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    // Generous: a loaded machine answers slowly, and only silence counts here.
    EXPECT_EQ(ProbeSessionBus(lines.at(0).trimmed(), 20s), SessionBusAnswer::Answers);
    ::kill(pid_t(lines.at(1).trimmed().toLongLong()), SIGTERM);
}

TEST(SessionBusProbe, AddressIsTheEnvironmentsElseTheRuntimeFoldersSocket)
{
    const EnvironmentVariable address("DBUS_SESSION_BUS_ADDRESS");
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/tmp/dbus-x");
    EXPECT_EQ(SessionBusAddress(), QByteArray("unix:abstract=/tmp/dbus-x"));
    // The runtime folder holds no socket yet, so there is no address to fall back to; the same
    // call gives one below, once the socket exists.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(SessionBusAddress(), QByteArray());
    const QByteArray socket = QFile::encodeName(dir.filePath(QStringLiteral("bus")));
    SilentSocket bus(socket);
    ASSERT_TRUE(bus.listening());
    EXPECT_EQ(SessionBusAddress(), QByteArray("unix:path=" + socket));
    // The silent socket is still listening in the runtime folder. None instead of Silent shows
    // that the fallback no longer leads to it.
    IgnoreSessionBus();
    EXPECT_EQ(ProbeSessionBus(SessionBusAddress(), 2s), SessionBusAnswer::None);
}

// Only a silent bus is ignored; otherwise the environment is as it was,
// a variable that was not there included.
TEST(SessionBusProbe, OnlyASilentBusIsIgnoredAndTheEnvironmentIsOtherwiseKept)
{
    const EnvironmentVariable address("DBUS_SESSION_BUS_ADDRESS");
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));

    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(KeepSessionBusIfItAnswers(2s), SessionBusAnswer::None);
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));

    const QByteArray missing =
        "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("none")));
    // An address that leads nowhere gives None as well, and must be left exactly as it was set.
    qputenv("DBUS_SESSION_BUS_ADDRESS", missing);
    EXPECT_EQ(KeepSessionBusIfItAnswers(2s), SessionBusAnswer::None);
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), missing);

    // Unset again, so that the probe takes the socket in the runtime folder and not the missing
    // path.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    SilentSocket bus(QFile::encodeName(dir.filePath(QStringLiteral("bus"))));
    ASSERT_TRUE(bus.listening());
    EXPECT_EQ(KeepSessionBusIfItAnswers(200ms), SessionBusAnswer::Silent);
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
}

} // namespace
