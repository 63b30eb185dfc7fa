// SPDX-License-Identifier: MIT
#include "platform/MinimisedState.h"

#include <utility>

namespace {

// What a WM_STATE says by itself; nothing while the window is not managed.
std::optional<bool> byWmState(MinimisedState::WmState state)
{
    switch (state) {
    case MinimisedState::WmState::Iconic:
        return true;
    case MinimisedState::WmState::Normal:
    case MinimisedState::WmState::Withdrawn:
        return false;
    case MinimisedState::WmState::Absent:
        break;
    }
    return std::nullopt;
}

bool managed(MinimisedState::WmState state)
{
    return state == MinimisedState::WmState::Normal || state == MinimisedState::WmState::Iconic;
}

} // namespace

std::optional<bool> MinimisedState::update(const Reading& now)
{
    const std::optional<Reading> last = std::exchange(m_last, now);
    std::optional<bool> next;
    if (!last || now.wmState != last->wmState) {
        // The window manager's own word, where several changed at once: a
        // HIDDEN a client wrote before the window was mapped may stay behind.
        next = byWmState(now.wmState);
    } else if (!managed(now.wmState)) {
        // Before the window manager has it, the window's HIDDEN and its
        // mapping are the client's own doing.
    } else if (now.hidden != last->hidden) {
        next = now.hidden;
    } else if (now.mapped != last->mapped) {
        // Some window managers map a window they keep minimised; its
        // WM_STATE tells when it is back.
        if (!now.mapped || now.wmState != WmState::Iconic)
            next = !now.mapped;
    }
    if (!next || next == m_minimised)
        return std::nullopt;
    m_minimised = next;
    return next;
}
