// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <chrono>

// Whether the desktop session's bus answers. Qt's accessibility bridge asks
// the bus while the first window is made, and the bus services ask it on the
// first tick, each on the main thread and waiting for the answer: a bus that
// takes the connection and never answers would keep the window from ever
// appearing. Asked once before Qt starts, from a thread of its own, within a
// time limit.
enum class SessionBusAnswer {
    Answers, // Hello, and whatever the bridge will ask next, came back in time
    Silent,  // connected, but some answer did not come within the limit
    None,    // no bus to reach, or one that refused us: Qt finds out at once too
};

// The session bus's address as the bus library would find it: the
// environment's, else the runtime folder's socket; empty when neither.
QByteArray SessionBusAddress();

SessionBusAnswer ProbeSessionBus(const QByteArray& address, std::chrono::milliseconds limit);

// From here on the process sees no session bus: nothing in it waits for one
// that does not answer, and the programs it starts do not either.
void IgnoreSessionBus();

// Probes the session bus and ignores it for the run when it is silent. The
// environment is written only while no probe runs, so the probe's thread,
// which outlives the limit when its connect hangs, never races a write.
SessionBusAnswer KeepSessionBusIfItAnswers(std::chrono::milliseconds limit);
