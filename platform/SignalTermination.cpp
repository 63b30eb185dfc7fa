// SPDX-License-Identifier: MIT
#include "platform/SignalTermination.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the event loop. Made once and never
// closed: a handler still running on another thread while an instance ends
// must not write into a descriptor that has meanwhile been reused.
int g_pipe[2] = {-1, -1};
bool g_owned = false;
struct sigaction g_previous[std::size(SignalTermination::Signals)];

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

// Drops requests left from an instance that has ended.
void drain()
{
    unsigned char numbers[16];
    while (::read(g_pipe[0], numbers, sizeof numbers) > 0) {
    }
}

} // namespace

SignalTermination::SignalTermination()
{
    // One instance at a time owns the signals.
    if (g_owned || (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0))
        return;
    g_owned = true;
    drain();
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readSignals(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(Signals); ++i) {
        // A signal ignored from the start stays so: nohup wants the program
        // to outlive its terminal.
        ::sigaction(Signals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN)
            ::sigaction(Signals[i], &action, nullptr);
    }
#if QT_CONFIG(sessionmanager)
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Direct: the session manager waits for the answer.
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) {
                if (m_handler)
                    m_handler(0);
            },
            Qt::DirectConnection);
    }
#endif
}

SignalTermination::~SignalTermination()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &g_previous[i], nullptr);
    m_notifier.reset();
    g_owned = false;
}

void SignalTermination::setOnRequest(std::function<void(int signal)> handler)
{
    m_handler = std::move(handler);
}

bool SignalTermination::pending() const
{
    if (!m_notifier)
        return false;
    // The pipe holds each signal's number until the event loop reads it.
    pollfd unread = {g_pipe[0], POLLIN, 0};
    return ::poll(&unread, 1, 0) > 0 && (unread.revents & POLLIN) != 0;
}

void SignalTermination::readSignals()
{
    unsigned char numbers[16];
    ssize_t n;
    while ((n = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (m_handler)
                m_handler(numbers[i]);
        }
    }
}
