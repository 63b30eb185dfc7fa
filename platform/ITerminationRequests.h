// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Requests from outside to end the program: the termination signals that a
// session's end, a closed terminal or Ctrl+C send (SIGTERM, SIGHUP, SIGINT),
// and the session manager's request to save before the session ends.
class ITerminationRequests
{
public:
    virtual ~ITerminationRequests() = default;
    // The handler runs on the event loop, never inside a signal handler:
    // with the signal's number, or 0 when the session manager asks.
    virtual void setOnRequest(std::function<void(int signal)> handler) = 0;
    // Whether a signal has come that the event loop has not yet handed to
    // the handler: a wait on the event loop's thread (a save waiting for a
    // lock) ends early for it.
    virtual bool pending() const = 0;
};
