// SPDX-License-Identifier: MIT
// The settings routines of the main window: between its controls and the
// settings file beside the program.

#include "app/Unit1.h"

#include "app/ApplicationShell.h"
#include "app/TMaskEdit.h"
#include "settings/Settings.h"
#include "settings/SettingsPath.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TRadioGroup.h"

#include "ui_Unit1.h"

#include <QCheckBox>

namespace {

void apply(const std::optional<bool>& value, QCheckBox* box)
{
    if (value)
        box->setChecked(*value);
}

} // namespace

void TForm1::LoadSettings()
{
    const Settings settings = ReadSettings(SettingsPath(m_services.executablePath));

    // The file counts the screen's own pixels, at any scale factor; without
    // a place in it the window stands where the layout puts it.
    setFramePosition({settings.WindowLeft.value_or(367), settings.WindowTop.value_or(280)});
    apply(settings.StartRunning, ui->StartRunning);
    apply(settings.StartMinimized, ui->StartMinimized);
    if (settings.CountDown)
        ui->RadioGroup1->setItemIndex(int(*settings.CountDown ? CountMode::Down : CountMode::Up));
    if (settings.ClockMode.value_or(false))
        ui->RadioGroup1->setItemIndex(int(CountMode::Clock));
    Timer.SetMinutes(settings.StartMinutes().value_or(Timer.Minutes()));
    apply(settings.UseWavFile, ui->UseWavFile);
    if (settings.WavFile)
        ui->SetWav->setNativeText(*settings.WavFile);
}

void TForm1::SaveSettings()
{
    Settings settings;
    // Only a frame the window system showed has a place worth writing;
    // otherwise the position read from the file goes back to it.
    const QPoint frame = PositionToKeep();
    settings.WindowTop = frame.y();
    settings.WindowLeft = frame.x();
    settings.StartRunning = ui->StartRunning->isChecked();
    settings.StartMinimized = ui->StartMinimized->isChecked();
    switch (ui->RadioGroup1->ItemIndex()) {
    case int(CountMode::Down):
        settings.CountDown = true;
        settings.ClockMode = false;
        break;
    case int(CountMode::Up):
        settings.CountDown = false;
        settings.ClockMode = false;
        break;
    case int(CountMode::Clock):
        // COUNT DOWN keeps what it held, so the mode before the clock survives.
        settings.ClockMode = true;
        break;
    }
    settings.StartTime = ui->SetTime->text().toLocal8Bit();
    settings.UseWavFile = ui->UseWavFile->isChecked();
    settings.WavFile = ui->SetWav->nativeText();
    WriteSettings(SettingsPath(m_services.executablePath), settings,
                  m_application.SettingsLockWait());
}
