// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ITerminationRequests.h"

#include <utility>

// Termination requests a test sends by hand.
class FakeTerminationRequests : public ITerminationRequests
{
public:
    void setOnRequest(std::function<void(int signal)> handler) override
    {
        m_handler = std::move(handler);
    }

    // What the event loop would hand on for a signal, or 0 for the session
    // manager.
    void request(int signal)
    {
        if (m_handler)
            m_handler(signal);
    }

    bool pending() const override { return m_pending && m_pending(); }
    // What pending() answers: a signal that has come but not been handed on.
    void setPending(std::function<bool()> pending) { m_pending = std::move(pending); }

private:
    std::function<void(int)> m_handler;
    std::function<bool()> m_pending;
};
