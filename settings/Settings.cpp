#include "settings/Settings.h"

#include "app/Unit1.h"
#include "platform/IExecutablePath.h"
#include "platform/Platform.h"
#include "settings/IniInteger.h"
#include "settings/SettingsPath.h"
#include "settings/TIniFile.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TMaskEdit.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <optional>
#include <vector>

namespace {

const QByteArray Section("SETTINGS");
const QByteArray Missing("ERROR");
const QByteArray Yes("YES");
const QByteArray No("NO");

// The keys, in the order they are read and written.
namespace Key {
enum : size_t {
    WindowTop,
    WindowLeft,
    StartRunning,
    StartMinimized,
    CountDown,
    ClockMode,
    StartTime,
    UseWavFile,
    WavFile
};
} // namespace Key
const std::vector<QByteArray> KeyNames = {"WINDOW TOP",      "WINDOW LEFT",  "START RUNNING",
                                          "START MINIMIZED", "COUNT DOWN",   "CLOCK MODE",
                                          "START TIME",      "USE WAV FILE", "WAV FILE"};

QString settingsFile()
{
    return SettingsPath(Platform::executablePath().executablePath());
}

// Only "NO" unchecks; "ERROR" stands for a missing key and leaves the box.
void readCheckBox(const QByteArray& value, QCheckBox* box)
{
    if (value != Missing)
        box->setChecked(value != No);
}

QByteArray yesNo(const QCheckBox* box)
{
    return box->isChecked() ? Yes : No;
}

} // namespace

void LoadSettings()
{
    const TIniFile ini(settingsFile());
    // All keys in one pass: the file may be large.
    const std::vector<std::optional<QByteArray>> values = ini.ReadStrings(Section, KeyNames);
    const auto integer = [&](size_t key, qint32 defaultValue) {
        return ParseIniInteger(values[key].value_or(QByteArray())).value_or(defaultValue);
    };
    // "ERROR" is what a missing key reads as.
    const auto text = [&](size_t key) { return values[key].value_or(Missing); };

    Form1->move(integer(Key::WindowLeft, 367), integer(Key::WindowTop, 280));

    readCheckBox(text(Key::StartRunning), Form1->StartRunning);
    readCheckBox(text(Key::StartMinimized), Form1->StartMinimized);

    const QByteArray countDown = text(Key::CountDown);
    if (countDown != Missing)
        Form1->RadioGroup1->setItemIndex(countDown == No ? 1 : 0);
    if (text(Key::ClockMode) == Yes)
        Form1->RadioGroup1->setItemIndex(2);

    // Minutes times 60 wraps modulo 2^32; unsigned arithmetic keeps that defined.
    const qint32 minutes = integer(Key::StartTime, CountSeconds / 60);
    CountSeconds = qint32(quint32(minutes) * 60u);

    readCheckBox(text(Key::UseWavFile), Form1->UseWavFile);

    // The name's bytes are kept as read, whatever the system's encoding.
    const QByteArray wavFile = text(Key::WavFile);
    if (wavFile != Missing)
        Form1->SetWav->setNativeText(wavFile);
}

void SaveSettings()
{
    TIniFile ini(settingsFile());

    ini.WriteInteger(Section, KeyNames[Key::WindowTop], Form1->y());
    ini.WriteInteger(Section, KeyNames[Key::WindowLeft], Form1->x());
    ini.WriteString(Section, KeyNames[Key::StartRunning], yesNo(Form1->StartRunning));
    ini.WriteString(Section, KeyNames[Key::StartMinimized], yesNo(Form1->StartMinimized));

    switch (Form1->RadioGroup1->ItemIndex()) {
    case 0:
        ini.WriteString(Section, KeyNames[Key::CountDown], Yes);
        ini.WriteString(Section, KeyNames[Key::ClockMode], No);
        break;
    case 1:
        ini.WriteString(Section, KeyNames[Key::CountDown], No);
        ini.WriteString(Section, KeyNames[Key::ClockMode], No);
        break;
    case 2:
        // "COUNT DOWN" keeps what it held, so the mode before the clock survives.
        ini.WriteString(Section, KeyNames[Key::ClockMode], Yes);
        break;
    }

    ini.WriteString(Section, KeyNames[Key::StartTime], Form1->SetTime->text().toLocal8Bit());
    ini.WriteString(Section, KeyNames[Key::UseWavFile], yesNo(Form1->UseWavFile));
    ini.WriteString(Section, KeyNames[Key::WavFile], Form1->SetWav->nativeText());

    // Committed here rather than in the destructor, so a failure reaches the caller.
    ini.UpdateFile();
}
