// SPDX-License-Identifier: MIT
#include "platform/CanberraSound.h"
#include "tests/WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <canberra.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// What the fake library was asked, and a gate that can hold its play call.
struct FakeLibraryLog
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> played; // file names, or "event:<id>"
    int created = 0;
    int destroyed = 0;
    int openResult = CA_SUCCESS;
    int playResult = CA_SUCCESS;
    bool holdPlay = false;
    bool inPlay = false;
    bool stillPlaying = false; // what the library says of the sounds it was given
    int playingAsked = 0;

    void reset()
    {
        std::lock_guard lock(mutex);
        played.clear();
        created = destroyed = playingAsked = 0;
        openResult = playResult = CA_SUCCESS;
        holdPlay = inPlay = stillPlaying = false;
    }
    template <class Predicate> bool waitFor(Predicate done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, done);
    }
    void release()
    {
        std::lock_guard lock(mutex);
        holdPlay = false;
        changed.notify_all();
    }
};

// Never destroyed: a worker that the service let go may still be in it at exit.
FakeLibraryLog& fakeLog()
{
    static auto* log = new FakeLibraryLog;
    return *log;
}

ca_context* fakeContext()
{
    static int context;
    return reinterpret_cast<ca_context*>(&context);
}

int fakeCreate(ca_context** c)
{
    std::lock_guard lock(fakeLog().mutex);
    ++fakeLog().created;
    *c = fakeContext();
    return CA_SUCCESS;
}

int fakeChangeProps(ca_context*, ...)
{
    return CA_SUCCESS;
}

int fakeOpen(ca_context*)
{
    std::lock_guard lock(fakeLog().mutex);
    return fakeLog().openResult;
}

int fakePlay(ca_context*, std::uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    std::string what;
    while (const char* key = va_arg(args, const char*)) {
        const char* value = va_arg(args, const char*);
        if (std::strcmp(key, CA_PROP_MEDIA_FILENAME) == 0)
            what = value;
        else if (std::strcmp(key, CA_PROP_EVENT_ID) == 0)
            what = std::string("event:") + value;
    }
    va_end(args);
    FakeLibraryLog& log = fakeLog();
    std::unique_lock lock(log.mutex);
    log.played.push_back(what);
    log.inPlay = true;
    log.changed.notify_all();
    log.changed.wait(lock, [&] { return !log.holdPlay; });
    log.inPlay = false;
    log.changed.notify_all();
    return log.playResult;
}

int fakeDestroy(ca_context*)
{
    std::lock_guard lock(fakeLog().mutex);
    ++fakeLog().destroyed;
    fakeLog().changed.notify_all();
    return CA_SUCCESS;
}

int fakePlaying(ca_context*, std::uint32_t, int* playing)
{
    std::lock_guard lock(fakeLog().mutex);
    *playing = fakeLog().stillPlaying;
    ++fakeLog().playingAsked;
    fakeLog().changed.notify_all();
    return CA_SUCCESS;
}

const char* fakeStrerror(int code)
{
    return code == CA_ERROR_NODRIVER ? "no driver" : "failed";
}

const CanberraSound::Library* fakeLibrary()
{
    static const CanberraSound::Library library{&fakeCreate,  &fakeChangeProps, &fakeOpen,
                                                &fakePlay,    &fakeDestroy,     &fakePlaying,
                                                &fakeStrerror};
    return &library;
}

class CanberraSoundTest : public ::testing::Test
{
protected:
    void SetUp() override { fakeLog().reset(); }

    static void makeFile(const QByteArray& name)
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << name.constData();
        ASSERT_EQ(::write(fd, "RIFF", 4), 4);
        ::close(fd);
    }
};

// The caller never waits for the sound service, nor for the names it is
// given, with the service held in a play (the fake library keeps the worker
// there until released) or without a sound device (the system's library).
// Nothing here is timed: a call that waits would wait for good, so a
// watchdog opens whatever it could wait on after 30 s and the test fails on
// the watchdog having been needed, not on how long anything took.
TEST_F(CanberraSoundTest, NeverBlocksTheCallerWhateverTheName)
{
    const struct
    {
        const char* situation;
        CanberraSound::LibraryLoader load;
        bool holdPlay;
    } cases[] = {
        {"the worker held in a play", &fakeLibrary, true},
        {"the system's library", &CanberraSound::systemLibrary, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        fakeLog().reset();
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("alarm.fifo")));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        const QByteArray text = QFile::encodeName(dir.filePath(QStringLiteral("not-a-wave.wav")));
        makeFile(text);

        FakeLibraryLog& log = fakeLog();
        CanberraSound sound(c.load);
        if (c.holdPlay) {
            log.holdPlay = true;
            sound.MessageBeep();
            ASSERT_TRUE(log.waitFor([&] { return log.inPlay; }));
        }

        std::mutex mutex;
        std::condition_variable changed;
        bool returned = false;
        bool watchdogNeeded = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (changed.wait_for(lock, 30s, [&] { return returned; }))
                return;
            watchdogNeeded = true;
            log.release();
            // A reader waiting in open() on the FIFO goes on once a writer comes.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        sound.MessageBeep();
        for (const QByteArray& name :
             {fifo, text, QFile::encodeName(dir.path()),
              QFile::encodeName(dir.filePath(QStringLiteral("gone.wav"))), QByteArray()})
            sound.PlaySoundAsync(name);
        // More than the service keeps waiting: the surplus is dropped, not waited for.
        for (int i = 0; i < 100; ++i)
            sound.MessageBeep();
        bool stillHeld = false;
        {
            std::lock_guard logLock(log.mutex);
            stillHeld = log.inPlay && log.holdPlay;
        }
        {
            std::lock_guard lock(mutex);
            returned = true;
        }
        changed.notify_all();
        watchdog.join();
        EXPECT_FALSE(watchdogNeeded) << "the caller waited for the sound service";
        if (c.holdPlay) {
            EXPECT_TRUE(stillHeld) << "the calls returned only after the play ended";
        }
        log.release();
    }
}

// Only readable regular files reach the library, by their absolute name in
// the bytes given (a Latin-1 name is no UTF-8), and every context opened is
// released by the time the service goes. Unheld, the device may close between
// two requests when the worker drains the queue first, as on a loaded machine.
TEST_F(CanberraSoundTest, HandsTheLibraryTheBytesOfRegularFilesOnly)
{
    WorkingDirectory cwd;
    const QByteArray here = QFile::encodeName(cwd.path()) + '/';
    makeFile("alarm.wav");
    makeFile(here + "caf\xE9.wav");
    // QTemporaryDir cannot remove a name that is no UTF-8.
    const auto removeLatin1 =
        qScopeGuard([&] { ::unlink(QByteArray(here + "caf\xE9.wav").constData()); });
    ASSERT_EQ(::mkfifo("alarm.fifo", 0600), 0);
    ASSERT_EQ(::mkdir("folder.wav", 0700), 0);
    const struct
    {
        QByteArray name;
        const char* reaches; // nullptr: refused
    } cases[] = {
        {"alarm.wav", "alarm.wav"},
        {here + "caf\xE9.wav", "caf\xE9.wav"},
        {"alarm.fifo", nullptr},
        {"folder.wav", nullptr},
        {"gone.wav", nullptr},
        {QByteArray(), nullptr},
        {QByteArray("alarm.wav\0.mp3", 14), nullptr},
    };
    std::vector<std::string> expected;
    {
        CanberraSound sound(&fakeLibrary);
        for (const auto& c : cases) {
            sound.PlaySoundAsync(c.name);
            if (c.reaches)
                expected.push_back(QByteArray(here + c.reaches).toStdString());
        }
        // Requests are played in order; the beep marks the end of the list.
        sound.MessageBeep();
        expected.push_back("event:bell");
        ASSERT_TRUE(fakeLog().waitFor([&] { return fakeLog().played.size() == expected.size(); }));
        std::lock_guard lock(fakeLog().mutex);
        EXPECT_EQ(fakeLog().played, expected);
    }
    std::lock_guard lock(fakeLog().mutex);
    EXPECT_GE(fakeLog().created, 1);
    EXPECT_EQ(fakeLog().destroyed, fakeLog().created);
}

// A play call that never returns (a WAV file on a hung mount, /proc/kmsg)
// must not hold up the service's end: it waits a moment, then lets the
// worker go. Were it to wait for the worker, the guard would open the play
// after 30 s and the test fail.
TEST_F(CanberraSoundTest, LetsAWorkerStuckInThePlayGo)
{
    QTemporaryDir dir;
    const QByteArray wav = QFile::encodeName(dir.filePath(QStringLiteral("alarm.wav")));
    makeFile(wav);
    FakeLibraryLog& log = fakeLog();
    log.holdPlay = true;
    auto sound = std::make_unique<CanberraSound>(&fakeLibrary);
    sound->PlaySoundAsync(wav);
    ASSERT_TRUE(log.waitFor([&] { return log.inPlay; }));

    std::mutex mutex;
    std::condition_variable returned;
    bool destroyed = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!returned.wait_for(lock, 30s, [&] { return destroyed; }))
            log.release();
    });
    sound.reset();
    bool stillInPlay = false;
    {
        std::lock_guard logLock(log.mutex);
        stillInPlay = log.inPlay;
    }
    {
        std::lock_guard lock(mutex);
        destroyed = true;
    }
    returned.notify_all();
    guard.join();
    EXPECT_TRUE(stillInPlay) << "the service waited for the play to end";

    // The worker, let go, ends by itself once its call returns.
    log.release();
    EXPECT_TRUE(log.waitFor([&] { return !log.inPlay; }));
}

// The fallback beep is the GUI's (QApplication::beep may not be called from
// another thread), for a beep the library cannot give; a WAV file that cannot
// be played stays silent.
TEST_F(CanberraSoundTest, FallbackBeepRunsOnTheGuiThread)
{
    QTemporaryDir dir;
    const QByteArray wav = QFile::encodeName(dir.filePath(QStringLiteral("alarm.wav")));
    makeFile(wav);
    const struct
    {
        const char* situation;
        bool library;
        int openResult;
        int playResult;
    } cases[] = {
        {"no library", false, CA_SUCCESS, CA_SUCCESS},
        {"no sound device", true, CA_ERROR_NODRIVER, CA_SUCCESS},
        {"the play fails", true, CA_SUCCESS, CA_ERROR_NOTFOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        fakeLog().reset();
        fakeLog().openResult = c.openResult;
        fakeLog().playResult = c.playResult;
        std::vector<std::thread::id> beeps;
        CanberraSound sound(
            [&]() -> const CanberraSound::Library* { return c.library ? fakeLibrary() : nullptr; },
            [&] { beeps.push_back(std::this_thread::get_id()); });
        sound.MessageBeep();
        sound.PlaySoundAsync(wav);
        sound.MessageBeep();
        EXPECT_TRUE(QTest::qWaitFor([&] { return beeps.size() >= 2; }, 30000));
        // Anything more would have come with the two beeps, in order.
        QCoreApplication::processEvents();
        EXPECT_EQ(beeps, std::vector<std::thread::id>(2, std::this_thread::get_id()));
    }
}

// The alarm's steps share one device: opened at the first, kept while held,
// closed once let go and the library says nothing plays (a WAV file longer
// than the alarm plays to its end); the next alarm opens it anew.
TEST_F(CanberraSoundTest, HoldsOneDeviceForTheStepsAndClosesItAfterThePlaying)
{
    FakeLibraryLog& log = fakeLog();
    CanberraSound sound(&fakeLibrary);
    for (int alarm = 1; alarm <= 2; ++alarm) {
        SCOPED_TRACE(alarm);
        sound.HoldDevice(true);
        for (int step = 1; step <= 6; ++step) {
            sound.MessageBeep();
            ASSERT_TRUE(log.waitFor([&] { return log.played.size() == 6u * (alarm - 1) + step; }));
        }
        {
            std::lock_guard lock(log.mutex);
            EXPECT_EQ(log.created, alarm);
            EXPECT_EQ(log.destroyed, alarm - 1);
            log.stillPlaying = true;
            log.playingAsked = 0;
        }
        sound.HoldDevice(false);
        ASSERT_TRUE(log.waitFor([&] { return log.playingAsked > 0; }));
        {
            std::lock_guard lock(log.mutex);
            EXPECT_EQ(log.destroyed, alarm - 1) << "closed while the library still played";
            log.stillPlaying = false;
        }
        ASSERT_TRUE(log.waitFor([&] { return log.destroyed == alarm; }));
    }
}

// Without a device the first beep of an alarm fails and the rest go straight
// to the fallback, on the GUI thread, without the library; the next alarm
// tries the device again. Why it failed is told once a run.
TEST_F(CanberraSoundTest, ABeepThatFailedIsNotTriedAgainUntilTheNextAlarm)
{
    const struct
    {
        const char* situation;
        int openResult;
        int playResult;
        const char* reason;
    } cases[] = {
        {"no sound device", CA_ERROR_NODRIVER, CA_SUCCESS, "no driver"},
        {"the play fails", CA_SUCCESS, CA_ERROR_NOTFOUND, "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        FakeLibraryLog& log = fakeLog();
        log.reset();
        log.openResult = c.openResult;
        log.playResult = c.playResult;
        // The library's tries, by situation: opens or plays; one an alarm.
        const auto tries = [&] {
            std::lock_guard lock(log.mutex);
            return c.openResult != CA_SUCCESS ? log.created : int(log.played.size());
        };
        std::vector<std::thread::id> beeps;
        std::mutex reasonsMutex;
        std::vector<std::string> reasons;
        CanberraSound sound(
            &fakeLibrary, [&] { beeps.push_back(std::this_thread::get_id()); },
            [&](const char* reason) {
                std::lock_guard lock(reasonsMutex);
                reasons.emplace_back(reason);
            });

        sound.HoldDevice(true);
        sound.MessageBeep();
        ASSERT_TRUE(QTest::qWaitFor([&] { return beeps.size() == 1; }, 30000));
        for (int step = 2; step <= 6; ++step)
            sound.MessageBeep();
        EXPECT_EQ(beeps.size(), 6u) << "the later beeps waited for the worker";
        EXPECT_EQ(tries(), 1);
        sound.HoldDevice(false);

        // The next alarm: beeps go to the fallback until the worker has let
        // the device go, then one tries it again.
        sound.HoldDevice(true);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (tries() == 1)
                    sound.MessageBeep();
                return tries() == 2;
            },
            30000));
        sound.HoldDevice(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(beeps, std::vector<std::thread::id>(beeps.size(), std::this_thread::get_id()));
        std::lock_guard lock(reasonsMutex);
        EXPECT_EQ(reasons, std::vector<std::string>{c.reason});
    }
}

} // namespace
