// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ISound.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

struct ca_context;

// Sounds through the desktop's sound service (libcanberra): the theme's
// "bell" for the beep, a WAV file by its path. The service is driven from a
// worker thread that sleeps until asked, so opening a slow device never holds
// up the tick. Without a service the beep falls back to the X bell and WAV
// files stay silent.
//
// The device (libcanberra's context) opens at the first sound and stays open
// while it is held, so the alarm's six beeps share it; let go, it closes once
// nothing plays. A beep that failed is not tried again until the device
// closes: the rest of the alarm goes to the X bell at once. The first beep
// that fails in a run is one line on stderr; the library's own messages are
// kept off it.
//
// Made and used on the GUI thread, which also runs the fallback beep. The
// worker shares its state with the service, so a worker stuck in the library
// (a WAV file on a hung mount) can be left behind when the service goes.
class CanberraSound : public ISound
{
public:
    // The library's entry points, with its own signatures.
    struct Library
    {
        int (*create)(ca_context** c) = nullptr;
        int (*changeProps)(ca_context* c, ...) = nullptr;
        int (*open)(ca_context* c) = nullptr;
        int (*play)(ca_context* c, std::uint32_t id, ...) = nullptr;
        int (*destroy)(ca_context* c) = nullptr;
        int (*playing)(ca_context* c, std::uint32_t id, int* playing) = nullptr;
        const char* (*strerror)(int code) = nullptr;
    };
    // Called on the worker at the first sound; nullptr when there is no library.
    using LibraryLoader = std::function<const Library*()>;

    // The system's libcanberra, loaded once whichever thread asks first.
    static const Library* systemLibrary();

    // Told why the beep cannot sound, once a run; by default a line on stderr.
    using Reporter = std::function<void(const char* reason)>;

    // How long the destructor waits for the worker before it lets it go.
    static constexpr std::chrono::milliseconds kStopWait{200};
    // A device let go while a sound plays is looked at after this, then at
    // twice the wait each time up to the longest: a stream that a server
    // never drains costs a wake-up a minute, not one a second.
    static constexpr std::chrono::milliseconds kPlayingPoll{1000};
    static constexpr std::chrono::milliseconds kPlayingPollLongest{32000};

    explicit CanberraSound(LibraryLoader load = &CanberraSound::systemLibrary,
                           std::function<void()> fallbackBeep = {}, Reporter report = {});
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void MessageBeep() override;
    void PlaySoundAsync(const QByteArray& nativeFileName) override;
    void HoldDevice(bool hold) override;

private:
    struct State;
    class Worker;
    struct Request
    {
        bool beep = false;
        QByteArray fileName;
    };
    void post(Request request);

    std::shared_ptr<State> m_state;
    std::thread m_worker;
    // Lives on the GUI thread; the worker posts the fallback beep to it.
    QObject m_beepTarget;
};
