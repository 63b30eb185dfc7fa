// SPDX-License-Identifier: MIT
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator stands in for malloc's.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

constexpr qint64 Period = 5000;

// One tick in a long run that goes through every mode, alarms and restarts
// from the Set page.
void step(qint64 i)
{
    switch (i % Period) {
    case 0:
        Controls().SetTime->setText(QString::number(i % 3));
        Controls().StartNew->click();
        break;
    case 1000:
        Controls().RadioGroup1->setItemIndex(1);
        break;
    case 2000:
        Controls().RadioGroup1->setItemIndex(2);
        break;
    case 2500:
        Controls().RadioGroup1->setItemIndex(0);
        Controls().Stop->click();
        break;
    case 2600:
        Controls().Start->click();
        break;
    case 3000:
        Controls().UseWavFile->setChecked(!Controls().UseWavFile->isChecked());
        break;
    }
    TickTimer1();
}

TEST(Soak, AMillionTicksKeepMemoryFlat)
{
    const qint64 ticks = qEnvironmentVariableIntValue("VORNIC_SOAK_TICKS") > 0
                             ? qEnvironmentVariableIntValue("VORNIC_SOAK_TICKS")
                             : 1000000;
    FakeProgram program;
    auto& fakes = program.platform;
    int alarms = 0;
    size_t baseline = 0;
    size_t end = 0;
    for (qint64 i = 0; i < ticks; ++i) {
        // The clock runs with the same period as the scenario, so the
        // program is in the same state at every measurement.
        fakes.clock.time = QTime(12, 0).addSecs(int(i % Period));
        const qint32 before = Form1->timer().AlarmTicks();
        step(i);
        if (before != 1 && Form1->timer().AlarmTicks() == 1)
            ++alarms;
        if (i % 1000 == 999) {
            // The fakes record; the program itself must keep nothing.
            fakes.sound.calls.clear();
            fakes.sound.holds.clear();
            fakes.notification.calls.clear();
            fakes.launcherEntry.updates.clear();
            fakes.announcer.texts.clear();
            QCoreApplication::processEvents();
        }
        if (i % Period == 999) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The baseline follows one whole scenario, alarm included, so
            // what its first run makes once is not counted as growth.
            (i == Period + 999 ? baseline : end) = heapInUse();
        }
    }
    std::printf(
        "soak: %lld ticks, %d alarms, heap after the first scenario %zu bytes, at the end %zu\n",
        static_cast<long long>(ticks), alarms, baseline, end);
    EXPECT_GE(alarms, ticks / Period - 1);
    // A leak of even one byte a tick would show as a megabyte; the allocator's
    // own bookkeeping moves by a few hundred bytes either way.
    EXPECT_LE(end, baseline + 4096);
}

} // namespace
