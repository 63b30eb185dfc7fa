// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// Whether the window manager holds a top-level window minimised, from what
// it writes on the window. Window managers differ: some set WM_STATE Iconic
// before _NET_WM_STATE_HIDDEN, others the other way round, some unmap a
// minimised window and some leave it mapped. So each of them counts when it
// changes, and the latest change decides (WM_STATE first where several
// changed together); a window read for the first time goes by its WM_STATE.
class MinimisedState
{
public:
    enum class WmState { Absent, Withdrawn, Normal, Iconic };
    struct Reading
    {
        WmState wmState = WmState::Absent;
        bool hidden = false;
        bool mapped = false;
    };

    // Takes the window's properties as read now; returns the state when it
    // is new.
    std::optional<bool> update(const Reading& now);
    // Unknown until the window manager has taken the window on.
    std::optional<bool> minimised() const { return m_minimised; }

private:
    std::optional<Reading> m_last;
    std::optional<bool> m_minimised;
};
