#include "timer/TaskbarProgressChange.h"

std::optional<TaskbarProgress> TaskbarProgressChange::next(const TaskbarProgress& wanted)
{
    if (wanted == m_sent)
        return std::nullopt;
    m_sent = wanted;
    return wanted;
}
