// SPDX-License-Identifier: MIT
#include "timer/TaskbarProgressChange.h"

#include <cmath>

std::optional<TaskbarProgress> TaskbarProgressChange::next(const TaskbarProgress& wanted)
{
    // Elapsed over set seconds is not exact in binary: 18 s of 1800 must
    // count as a full step.
    constexpr double slack = 1e-9;
    const bool force = m_force;
    m_force = false;
    if (wanted == m_sent)
        return std::nullopt;
    if (!force && wanted.visible && m_sent.visible &&
        std::abs(wanted.value - m_sent.value) < VisibleStep - slack)
        return std::nullopt;
    m_sent = wanted;
    return wanted;
}
