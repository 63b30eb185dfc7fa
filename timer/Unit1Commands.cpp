// The user's commands on the timer.

#include "app/TApplication.h"
#include "app/Unit1.h"
#include "platform/FileExists.h"
#include "platform/IMessageBox.h"
#include "platform/ISound.h"
#include "platform/Platform.h"
#include "timer/StrToInt.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TMaskEdit.h"
#include "widgets/TOpenDialog.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QCheckBox>
#include <QLineEdit>

// Carries out the form's commands: running, stopping and closing, starting from typed minutes, and
// choosing and testing a sound file. The handlers work directly on the form's Running,
// CountSeconds and AlarmTicks, and StartNewClick finishes its checks before it changes them.
// Button1Click stores the chosen name in SetWav, from which TestClick reads it.
void TForm1::StartClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    Running = true;
}

void TForm1::StopClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    Running = false;
}

void TForm1::CloseButClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    close();
}

void TForm1::TabSheet2Show(QObject* Sender)
{
    Q_UNUSED(Sender);
    SetTime->setFocus(Qt::OtherFocusReason);
}

void TForm1::StartNewClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    const QString text = TrimControl(SetTime->text());
    if (text.isEmpty())
        return;
    const std::optional<qint32> minutes = StrToInt(text);
    if (!minutes) {
        // Refused text gives way to the whole minutes of the present count, so 1799 s shows 29;
        // the count itself is untouched.
        SetTime->setText(QString::number(CountSeconds / 60));
        return;
    }
    // Typed minutes reach 599940 s at most; program-written ones still fit.
    CountSeconds = static_cast<qint32>(static_cast<quint32>(*minutes) * 60u);
    Running = true;
    AlarmTicks = 0;
    // An alarm step may have left the digits white on black.
    Label1->setFontColor(Qt::black);
    Label1->setColor(Qt::white);
    // Index 2 is Clock Mode, so the new count runs down instead; Count Up stays selected.
    if (RadioGroup1->ItemIndex() == 2)
        RadioGroup1->setItemIndex(0);
    UpdateDisplay();
    TabSheet1->Show();
}

void TForm1::SetTimeKeyUp(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    if (Key == 13)
        StartNewClick(Sender);
}

void TForm1::Button1Click(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!OpenDialog1->Execute(this))
        return;
    const QString name = OpenDialog1->FileName;
    if (!FileExists(name))
        return;
    // The settings file keeps the name on one line; such a name would come
    // back as another one.
    if (TFileNameEdit::holdsLineBreak(name)) {
        Platform::messageBox().showWarning(
            this, Application ? Application->Title() : QString(),
            QStringLiteral("The name of this file holds a line break, which the settings file "
                           "cannot keep. Rename the file, or choose another one."));
        return;
    }
    // Reached only after the checks above, so a cancelled or refused choice leaves the earlier
    // name and the check box as they were.
    SetWav->setText(name);
    UseWavFile->setChecked(true);
}

void TForm1::TestClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Plays whatever SetWav names, whether or not UseWavFile is checked; a missing file gives no
    // sound and no message.
    const QByteArray name = SetWav->nativeText();
    if (FileExists(name))
        Platform::sound().PlaySoundAsync(name);
}
