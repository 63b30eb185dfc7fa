// SPDX-License-Identifier: MIT
#include "platform/SignalTermination.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the event loop.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(SignalTermination::Signals)];

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request; nothing is lost.
    if (::write(g_pipe[1], &number, 1) < 0) {
    }
    errno = saved;
}

} // namespace

SignalTermination::SignalTermination()
{
    // One instance at a time owns the signals.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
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
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SignalTermination::setOnRequest(std::function<void(int signal)> handler)
{
    m_handler = std::move(handler);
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
