// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <functional>
#include <utility>

// A seam for tests, one per kind of call: the hook returns an errno that the
// call meets in place of doing its work, or 0.
template <typename Call> class FaultHook
{
public:
    // An empty hook removes it.
    static void Set(std::function<int(Call)> fault) { hook() = std::move(fault); }

    // True, with errno set, when the hook makes the call fail.
    static bool Injected(Call call)
    {
        const auto& fault = hook();
        if (!fault)
            return false;
        const int error = fault(call);
        if (error == 0)
            return false;
        errno = error;
        return true;
    }

private:
    static std::function<int(Call)>& hook()
    {
        static std::function<int(Call)> fault;
        return fault;
    }
};
