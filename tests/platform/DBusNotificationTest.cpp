// SPDX-License-Identifier: MIT
#include "platform/DBusNotification.h"
#include "platform/SystemServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Runs DBusNotification against a fake notification server on a private D-Bus daemon, and checks
// which icon name SystemServices picks. The suite starts the daemon and points the session bus
// address at it; each bus test then registers a FakeServer on a second connection, so calls,
// replies and signals really cross the bus. Nothing arrives until events are processed, so the
// tests wait with waitNotified or waitClosed, and use drain before claiming that something did not
// happen. The icon tests need only a temporary folder.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server on the bus that records what it is asked and, when
// told to, holds its replies to Notify back.
class FakeServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeServer(const QDBusConnection& bus) : m_bus(bus) {}

    bool holdReplies = false;
    // Given out when a reply is sent, not when Notify arrives: the first answered call gets 7, the
    // next 8.
    uint nextId = 7;
    QList<QVariantList> notified;
    QList<uint> closed;

    // Sends the held replies in order, each with the next id.
    void release()
    {
        // The list is emptied before the sending, so a later release does not answer the same
        // calls twice.
        for (const QDBusMessage& call : std::exchange(m_held, {}))
            m_bus.send(call.createReply(QVariant::fromValue(nextId++)));
    }
    // The connection is a parameter because the receiver can tell senders apart: the same signal
    // can come from the server or from another program.
    void emitSignal(const QDBusConnection& from, const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(args);
        from.send(signal);
    }

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap& hints,
                             int expireTimeout)
    {
        notified << QVariantList{appName, replacesId, appIcon, summary,
                                 body,    actions,    hints,   expireTimeout};
        if (holdReplies) {
            // Tells QtDBus to send no reply of its own, so the 0 returned below goes nowhere. The
            // message is kept because release() needs it to address the answer.
            setDelayedReply(true);
            m_held << message();
            return 0;
        }
        return nextId++;
    }
    Q_SCRIPTABLE void CloseNotification(uint id) { closed << id; }

private:
    QDBusConnection m_bus;
    QList<QDBusMessage> m_held;
};

// One private bus for the test program: the session bus is fixed at its
// first use in a process.
class DBusNotificationTest : public ::testing::Test
{
protected:
    // Any failure here leaves s_address empty, which makes SetUp skip each test instead of failing
    // it.
    static void SetUpTestSuite()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        QProcess p;
        // With --fork the started process ends once the daemon runs in the background, so
        // waitForFinished returns and the output holds the address on the first line and the
        // process id on the second.
        p.start(daemon, {QStringLiteral("--session"), QStringLiteral("--fork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                         QStringLiteral("--print-pid=1")});
        if (!p.waitForFinished() || p.exitCode() != 0)
            return;
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        if (lines.size() < 2)
            return;
        s_address = lines.at(0).trimmed();
        s_pid = lines.at(1).trimmed().toLongLong();
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_address);
    }
    static void TearDownTestSuite()
    {
        // The check matters: kill with 0 would signal the test program's own process group.
        if (s_pid > 0)
            ::kill(pid_t(s_pid), SIGTERM);
    }

    void SetUp() override
    {
        if (s_address.isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        // A named connection apart from the session bus, so server and program are two peers with
        // different unique names.
        serverBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromLatin1(s_address), QStringLiteral("server")));
        ASSERT_TRUE(serverBus->isConnected());
        server = std::make_unique<FakeServer>(*serverBus);
        ASSERT_TRUE(serverBus->registerService(kService));
        ASSERT_TRUE(
            serverBus->registerObject(kPath, server.get(), QDBusConnection::ExportScriptableSlots));
        // Never the desktop's own bus, should Qt have reached it first.
        const QDBusConnection session = QDBusConnection::sessionBus();
        // The private daemon is asked for the session connection's unique name; if it does not
        // know it, the program is on another bus.
        if (!session.isConnected() ||
            !serverBus->interface()->isServiceRegistered(session.baseService()))
            GTEST_SKIP() << "the session bus is not the test's own";
        notification = std::make_unique<DBusNotification>();
        notification->setOnActivated([this] { ++activated; });
    }
    void TearDown() override
    {
        // The notification goes first, while the server it talks to is still registered. A skipped
        // SetUp comes here too, and serverBus may then be null.
        notification.reset();
        if (serverBus) {
            serverBus->unregisterObject(kPath);
            serverBus->unregisterService(kService);
            server.reset();
            // Frees the name: connectToBus would otherwise hand the next test this same
            // connection.
            QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        }
    }

    // Round trips on the server's connection and then on the program's: what
    // the server sent before has reached the program and been handled.
    void drain(const QDBusConnection& from)
    {
        // The answers are ignored: the call blocks until the daemon replies, and the daemon takes
        // one connection's messages in order. The server's side must go first, or the program's
        // round trip could end before the server's signal has reached the daemon.
        from.interface()->isServiceRegistered(kService);
        QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
        QCoreApplication::processEvents();
    }
    bool waitNotified(qsizetype n)
    {
        // The server lives in this same thread, so its slots run only while qWaitFor processes
        // events; a plain sleep would see nothing arrive.
        return QTest::qWaitFor([&] { return server->notified.size() >= n; });
    }
    bool waitClosed(const QList<uint>& ids)
    {
        // Compares the whole list, order included, but stops at the first match; a surplus call
        // that comes later needs a drain and a second look.
        return QTest::qWaitFor([&] { return server->closed == ids; });
    }

    static inline QByteArray s_address;
    static inline qint64 s_pid = 0;
    std::unique_ptr<QDBusConnection> serverBus;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<DBusNotification> notification;
    int activated = 0;
};

TEST_F(DBusNotificationTest, NotifyCarriesTheTextsIconAndCriticalUrgency)
{
    notification->show(QStringLiteral("Vornic"), QStringLiteral("Time is up: 5 minutes"));
    ASSERT_TRUE(waitNotified(1));
    const QVariantList& args = server->notified.first();
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("Vornic"));
    EXPECT_EQ(args.at(1).toUInt(), 0u);
    EXPECT_EQ(args.at(2).toString(), QStringLiteral("vornic"));
    EXPECT_EQ(args.at(3).toString(), QStringLiteral("Vornic"));
    EXPECT_EQ(args.at(4).toString(), QStringLiteral("Time is up: 5 minutes"));
    EXPECT_EQ(args.at(5).toStringList(), (QStringList{QStringLiteral("default"), QString()}));
    const QVariantMap hints = args.at(6).toMap();
    // The type is checked apart from the value, since value<uchar>() would convert an int 2 and
    // pass.
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).value<uchar>(), 2);
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("vornic"));
    EXPECT_EQ(args.at(7).toInt(), 0);
}

TEST_F(DBusNotificationTest, WithdrawnBeforeItsIdCameItIsClosedOnceTheIdComes)
{
    server->holdReplies = true;
    notification->show(QStringLiteral("Vornic"), QStringLiteral("Time is up"));
    ASSERT_TRUE(waitNotified(1));
    notification->withdraw();
    // Gives a CloseNotification sent too early the time to arrive, so the empty list means
    // something.
    drain(*serverBus);
    EXPECT_TRUE(server->closed.isEmpty()) << "closed before there was an id";
    server->release();
    EXPECT_TRUE(waitClosed({7}));
    // Withdrawing again asks for nothing more.
    notification->withdraw();
    drain(*serverBus);
    EXPECT_EQ(server->closed, QList<uint>{7});
}

TEST_F(DBusNotificationTest, ANewNotificationOvertakingTheFirstClosesTheFirst)
{
    server->holdReplies = true;
    notification->show(QStringLiteral("Vornic"), QStringLiteral("one"));
    // No reply has come yet, so the first one's id is still unknown when the second is shown.
    notification->show(QStringLiteral("Vornic"), QStringLiteral("two"));
    ASSERT_TRUE(waitNotified(2));
    server->release(); // 7 for "one", 8 for "two"
    EXPECT_TRUE(waitClosed({7}));
    notification->withdraw();
    EXPECT_TRUE(waitClosed({7, 8}));
}

// Each withdrawal belongs to its own notification: the late reply to the
// first must not cancel the second's.
TEST_F(DBusNotificationTest, EachNotificationWithdrawnBeforeItsIdCameIsClosed)
{
    server->holdReplies = true;
    notification->show(QStringLiteral("Vornic"), QStringLiteral("one"));
    notification->withdraw();
    notification->show(QStringLiteral("Vornic"), QStringLiteral("two"));
    notification->withdraw();
    ASSERT_TRUE(waitNotified(2));
    server->release(); // 7 for "one", 8 for "two"
    EXPECT_TRUE(waitClosed({7, 8}));
    notification->withdraw();
    drain(*serverBus);
    EXPECT_EQ(server->closed, (QList<uint>{7, 8}));
}

TEST_F(DBusNotificationTest, OnlyTheServersClickOnTheShownNotificationActivates)
{
    notification->show(QStringLiteral("Vornic"), QStringLiteral("Time is up"));
    ASSERT_TRUE(waitNotified(1));
    // The program listens once the reply is in; click until it hears.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        server->emitSignal(*serverBus, QStringLiteral("ActionInvoked"),
                           {7u, QStringLiteral("default")});
        drain(*serverBus);
        return activated > 0;
    }));
    // The loop may have clicked more than once, so the count so far is only a baseline.
    const int before = activated;

    // Another program on the bus, another id, another action: nothing.
    const QDBusConnection impostor =
        QDBusConnection::connectToBus(QString::fromLatin1(s_address), QStringLiteral("impostor"));
    ASSERT_TRUE(impostor.isConnected());
    server->emitSignal(impostor, QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
    // A round trip on the impostor's connection: its signal has passed the daemon before the
    // server sends the rest, so the last click cannot overtake it.
    impostor.interface()->isServiceRegistered(kService);
    server->emitSignal(*serverBus, QStringLiteral("ActionInvoked"),
                       {8u, QStringLiteral("default")});
    server->emitSignal(*serverBus, QStringLiteral("ActionInvoked"), {7u, QStringLiteral("other")});
    // The server's own click comes last and counts.
    server->emitSignal(*serverBus, QStringLiteral("ActionInvoked"),
                       {7u, QStringLiteral("default")});
    drain(*serverBus);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activated > before; }));
    drain(*serverBus);
    // Exactly one more: the signals before it were handled first, and any that counted would make
    // it two or more.
    EXPECT_EQ(activated, before + 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(DBusNotificationTest, TheIconGivenIsTheIconSent)
{
    notification = std::make_unique<DBusNotification>(QStringLiteral("/opt/share/vornic.png"));
    notification->show(QStringLiteral("Vornic"), QStringLiteral("Time is up"));
    ASSERT_TRUE(waitNotified(1));
    EXPECT_EQ(server->notified.first().at(2).toString(), QStringLiteral("/opt/share/vornic.png"));
}

// The installed icon by its path when it is there; the theme's name for a
// program that is not installed (a build tree, a copy somewhere).
TEST(NotificationIcon, TheInstalledFileWhenThereElseTheThemesName)
{
    QTemporaryDir prefix;
    const QByteArray program =
        QFile::encodeName(prefix.filePath(QStringLiteral("opt/vornic/vornic")));
    const QString icon = QFile::decodeName(SystemServices::InstalledIconPath(program));
    EXPECT_TRUE(icon.startsWith(prefix.path() + QLatin1Char('/'))) << qPrintable(icon);
    EXPECT_TRUE(icon.endsWith(QStringLiteral("/icons/hicolor/128x128/apps/vornic.png")))
        << qPrintable(icon);
    EXPECT_EQ(SystemServices::NotificationIcon(program), QStringLiteral("vornic"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(icon).path()));
    // Makes a directory called vornic.png: an existing path is not enough, it must be a file.
    ASSERT_TRUE(QDir().mkpath(icon)) << "a folder in the icon's place";
    EXPECT_EQ(SystemServices::NotificationIcon(program), QStringLiteral("vornic"));
    ASSERT_TRUE(QDir().rmdir(icon));
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(SystemServices::NotificationIcon(program), icon);
}

// A folder whose name is not valid in the locale's encoding (Latin-1 under
// UTF-8): the icon is named by a file URI that keeps its bytes.
TEST(NotificationIcon, AFolderNameOfOtherBytesKeepsThemInAFileUri)
{
    QTemporaryDir prefix;
    // Joined as bytes: a trip through QString would lose the lone 0xE9.
    const QByteArray program = QFile::encodeName(prefix.path()) + "/caf\xe9/opt/vornic/vornic";
    const QByteArray icon = SystemServices::InstalledIconPath(program);
    ASSERT_TRUE(icon.contains("/caf\xe9/")) << icon.constData();
    const std::filesystem::path iconPath(icon.toStdString());
    std::filesystem::create_directories(iconPath.parent_path());
    std::ofstream(iconPath).put('\n');
    const QString named = SystemServices::NotificationIcon(program);
    ASSERT_TRUE(named.startsWith(QStringLiteral("file:///"))) << qPrintable(named);
    EXPECT_EQ(QByteArray::fromPercentEncoding(named.mid(7).toLatin1()), icon);
}

} // namespace

#include "DBusNotificationTest.moc"
