// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ITerminationRequests.h"

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

// The termination signals, handed to the event loop through a pipe that the
// signal handler writes its number to; and the session manager's request
// to save. A signal ignored when this begins (nohup) stays ignored; the
// signals' earlier handlers come back when this ends.
class SignalTermination : public QObject, public ITerminationRequests
{
public:
    SignalTermination();
    ~SignalTermination() override;

    void setOnRequest(std::function<void(int signal)> handler) override;
    bool pending() const override;

    static constexpr int Signals[] = {SIGHUP, SIGINT, SIGTERM};

private:
    void readSignals();

    std::function<void(int)> m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
