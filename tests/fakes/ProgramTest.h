// SPDX-License-Identifier: MIT
#pragma once

#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

// A fixture with the program started on fakes, and ticks on demand.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { program = std::make_unique<FakeProgram>(); }
    void TearDown() override { program.reset(); }

    FakePlatform& fakes() { return program->platform; }
    void tick(int times = 1) { TickTimer1(times); }
    // The count Form1 works on, for a test to put where no command puts it.
    TimerModel& timer() { return program->parts.timer; }

    std::unique_ptr<FakeProgram> program;
};
