// SPDX-License-Identifier: MIT
#include "platform/MinimisedState.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using WmState = MinimisedState::WmState;
using Reading = MinimisedState::Reading;

constexpr Reading Unmanaged{WmState::Absent, false, false};
constexpr Reading Shown{WmState::Normal, false, true};
// What Qt writes before it maps a window that starts minimised.
constexpr Reading IconicByClient{WmState::Absent, true, false};

struct Case
{
    const char* name;
    std::vector<Reading> readings;
    // The state after each reading.
    std::vector<std::optional<bool>> states;
};

class MinimisedStateTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(MinimisedStateTest, TheLatestChangeDecides)
{
    const Case& c = GetParam();
    ASSERT_EQ(c.readings.size(), c.states.size());
    MinimisedState state;
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<bool> before = state.minimised();
        const std::optional<bool> reported = state.update(c.readings[i]);
        EXPECT_EQ(state.minimised(), c.states[i]);
        // Reported exactly when it changed.
        EXPECT_EQ(reported, before != c.states[i] ? c.states[i] : std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, MinimisedStateTest,
    ::testing::Values(
        // WM_STATE first, the window left mapped (mutter), and back.
        Case{"IconicBeforeHiddenMapped",
             {Shown,
              {WmState::Iconic, false, true},
              {WmState::Iconic, true, true},
              {WmState::Normal, true, true},
              Shown},
             {false, true, true, false, false}},
        // HIDDEN first, then WM_STATE, unmapped (KWin); restored in the
        // other order.
        Case{"HiddenBeforeIconicUnmapped",
             {Shown,
              {WmState::Normal, true, true},
              {WmState::Iconic, true, false},
              {WmState::Iconic, false, false},
              Shown},
             {false, true, true, false, false}},
        // Unmapped before any property says so (openbox); mapped back
        // likewise.
        Case{"UnmapFirst",
             {Shown,
              {WmState::Normal, false, false},
              {WmState::Iconic, true, false},
              {WmState::Normal, true, true}},
             {false, true, true, false}},
        // Mapped while minimised (mutter maps a window that starts so): only
        // WM_STATE brings it back.
        Case{"MappedWhileIconic",
             {IconicByClient,
              {WmState::Iconic, true, false},
              {WmState::Iconic, true, true},
              {WmState::Normal, false, true}},
             {std::nullopt, true, true, false}},
        // All at once between two readings.
        Case{"AllTogether", {Shown, {WmState::Iconic, true, false}, Shown}, {false, true, false}},
        // Started minimised: the client's own HIDDEN before the window
        // manager has it says nothing; its WM_STATE does.
        Case{"StartedIconic",
             {Unmanaged, IconicByClient, {WmState::Iconic, true, false}, Shown},
             {std::nullopt, std::nullopt, true, false}},
        // Shown normal with the client's HIDDEN left behind: WM_STATE says it
        // is not minimised, and the later removal of HIDDEN changes nothing.
        Case{"HiddenLeftBehind",
             {IconicByClient, {WmState::Normal, true, true}, Shown},
             {std::nullopt, false, false}},
        // First read already minimised.
        Case{"FirstReadIconic", {{WmState::Iconic, true, true}}, {true}},
        // Withdrawn by the program: not minimised, and its unmap says
        // nothing.
        Case{"Withdrawn",
             {Shown, {WmState::Withdrawn, false, false}, {WmState::Withdrawn, false, false}},
             {false, false, false}},
        // Properties that did not change say nothing.
        Case{"NoChange", {Shown, Shown, Shown}, {false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
