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

private:
    std::function<void(int)> m_handler;
};
