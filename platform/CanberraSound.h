#pragma once

#include "platform/ISound.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct ca_context;

// Sounds through the desktop's sound service (libcanberra): the theme's
// "bell" for the beep, a WAV file by its path. The service is driven from a
// worker thread that sleeps until asked, so opening a slow device never holds
// up the tick. Without a service the beep falls back to the X bell and WAV
// files stay silent.
class CanberraSound : public ISound
{
public:
    CanberraSound();
    ~CanberraSound() override;

    void MessageBeep() override;
    void PlaySoundAsync(const QString& fileName) override;

private:
    struct Request
    {
        bool beep = false;
        QByteArray fileName;
    };
    void post(Request request);
    void run();
    void play(const Request& request);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_stopping = false;
    ca_context* m_context = nullptr; // worker thread only
    bool m_contextFailed = false;    // worker thread only
    std::thread m_worker;
};
