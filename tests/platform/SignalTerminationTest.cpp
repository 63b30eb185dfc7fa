// SPDX-License-Identifier: MIT
#include "platform/SignalTermination.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// Runs the event loop until a signal is heard or five seconds pass.
void waitFor(const std::optional<int>& heard)
{
    const QDeadlineTimer deadline(5000);
    while (!heard && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The signal reaches the handler on the event loop.
TEST(SignalTermination, RealSignalsReachTheEventLoop)
{
    SignalTermination service;
    std::optional<int> heard;
    service.setOnRequest([&](int signal) { heard = signal; });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        heard.reset();
        ASSERT_EQ(::raise(signal), 0);
        waitFor(heard);
        EXPECT_EQ(heard, signal);
    }
}

// A signal is pending from its arrival until the event loop hands it on,
// so a wait on the loop's thread can end for it.
TEST(SignalTermination, ASignalIsPendingUntilHandedOn)
{
    SignalTermination service;
    std::optional<int> heard;
    service.setOnRequest([&](int signal) { heard = signal; });
    EXPECT_FALSE(service.pending());
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(service.pending());
    waitFor(heard);
    EXPECT_EQ(heard, SIGTERM);
    EXPECT_FALSE(service.pending());
}

// Started under nohup: a hang-up stays ignored, the other signals are heard.
TEST(SignalTermination, ASignalIgnoredFromTheStartStaysIgnored)
{
    const auto previous = std::signal(SIGHUP, SIG_IGN);
    {
        SignalTermination service;
        std::optional<int> heard;
        service.setOnRequest([&](int signal) { heard = signal; });
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        waitFor(heard);
        EXPECT_EQ(heard, SIGTERM);
    }
    EXPECT_EQ(std::signal(SIGHUP, previous), SIG_IGN);
}

// The pipe outlives an instance: the next one hears its own signals, not a
// request the ended one left unread.
TEST(SignalTermination, ALaterInstanceHearsOnlyItsOwnSignals)
{
    {
        SignalTermination first;
        first.setOnRequest([](int) {});
        ASSERT_EQ(::raise(SIGHUP), 0);
    }
    SignalTermination second;
    std::optional<int> heard;
    second.setOnRequest([&](int signal) { heard = signal; });
    ASSERT_EQ(::raise(SIGINT), 0);
    waitFor(heard);
    EXPECT_EQ(heard, SIGINT);
}

} // namespace
