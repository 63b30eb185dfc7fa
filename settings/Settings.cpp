#include "settings/Settings.h"

#include "app/Unit1.h"
#include "platform/IExecutablePath.h"
#include "platform/Platform.h"
#include "settings/SettingsPath.h"
#include "settings/TIniFile.h"
#include "widgets/TMaskEdit.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

const QByteArray Section("SETTINGS");
const QByteArray Missing("ERROR");
const QByteArray Yes("YES");
const QByteArray No("NO");

QString settingsFile()
{
    return SettingsPath(Platform::executablePath().executablePath());
}

// Only "NO" unchecks; "ERROR" stands for a missing key and leaves the box.
void readCheckBox(const TIniFile& ini, const char* key, QCheckBox* box)
{
    const QByteArray value = ini.ReadString(Section, key, Missing);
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

    const qint32 top = ini.ReadInteger(Section, "WINDOW TOP", 280);
    const qint32 left = ini.ReadInteger(Section, "WINDOW LEFT", 367);
    Form1->move(left, top);

    readCheckBox(ini, "START RUNNING", Form1->StartRunning);
    readCheckBox(ini, "START MINIMIZED", Form1->StartMinimized);

    const QByteArray countDown = ini.ReadString(Section, "COUNT DOWN", Missing);
    if (countDown != Missing)
        Form1->RadioGroup1->setItemIndex(countDown == No ? 1 : 0);
    if (ini.ReadString(Section, "CLOCK MODE", Missing) == Yes)
        Form1->RadioGroup1->setItemIndex(2);

    // Minutes times 60 wraps modulo 2^32; unsigned arithmetic keeps that defined.
    const qint32 minutes = ini.ReadInteger(Section, "START TIME", CountSeconds / 60);
    CountSeconds = qint32(quint32(minutes) * 60u);

    readCheckBox(ini, "USE WAV FILE", Form1->UseWavFile);

    const QByteArray wavFile = ini.ReadString(Section, "WAV FILE", Missing);
    if (wavFile != Missing)
        Form1->SetWav->setText(QString::fromLocal8Bit(wavFile));
}

void SaveSettings()
{
    TIniFile ini(settingsFile());

    ini.WriteInteger(Section, "WINDOW TOP", Form1->y());
    ini.WriteInteger(Section, "WINDOW LEFT", Form1->x());
    ini.WriteString(Section, "START RUNNING", yesNo(Form1->StartRunning));
    ini.WriteString(Section, "START MINIMIZED", yesNo(Form1->StartMinimized));

    switch (Form1->RadioGroup1->ItemIndex()) {
    case 0:
        ini.WriteString(Section, "COUNT DOWN", Yes);
        ini.WriteString(Section, "CLOCK MODE", No);
        break;
    case 1:
        ini.WriteString(Section, "COUNT DOWN", No);
        ini.WriteString(Section, "CLOCK MODE", No);
        break;
    case 2:
        // "COUNT DOWN" keeps what it held, so the mode before the clock survives.
        ini.WriteString(Section, "CLOCK MODE", Yes);
        break;
    }

    ini.WriteString(Section, "START TIME", Form1->SetTime->text().toLocal8Bit());
    ini.WriteString(Section, "USE WAV FILE", yesNo(Form1->UseWavFile));
    ini.WriteString(Section, "WAV FILE", Form1->SetWav->text().toLocal8Bit());

    // Committed here rather than in the destructor, so a failure reaches the caller.
    ini.UpdateFile();
}
