// SPDX-License-Identifier: MIT
// The user's commands on the timer.

#include "app/AlarmNotice.h"
#include "app/ApplicationShell.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "platform/FileExists.h"
#include "platform/IMessageBox.h"
#include "platform/ISound.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include "ui_Unit1.h"

#include <QCheckBox>
#include <QLineEdit>

void TForm1::StartClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    Timer.Start();
    // Only a start withdraws the notice; StopClick leaves it as it is.
    m_alarmNotice.withdraw();
}

void TForm1::StopClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    Timer.Stop();
}

void TForm1::CloseButClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Closing runs FormClose, which writes the settings.
    close();
}

void TForm1::TabSheet2Show(QObject* Sender)
{
    Q_UNUSED(Sender);
    // TMaskEdit reports key releases only while it has the focus, so Enter can start a count as
    // soon as the page shows.
    ui->SetTime->setFocus(Qt::OtherFocusReason);
}

void TForm1::StartNewClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    const CountMode mode = CountModeOfIndex(ui->RadioGroup1->ItemIndex());
    const StartOutcome start = Timer.StartNew(ui->SetTime->text(), mode);
    switch (start.result) {
    case StartOutcome::Result::Ignored:
        return;
    case StartOutcome::Result::Rejected:
        // The refused text gives way to the minutes the timer still holds; display, colours and
        // page stay as they were.
        ui->SetTime->setText(QString::number(Timer.Minutes()));
        return;
    case StartOutcome::Result::Started:
        break;
    }
    m_alarmNotice.countStarted();
    // An alarm step may have left the label inverted, white on black.
    ui->Label1->setFontColor(Qt::black);
    ui->Label1->setColor(Qt::white);
    // Timer1Timer reads the mode from the radio group at each tick, so the group must follow the
    // mode the timer really started in.
    if (start.mode != mode)
        ui->RadioGroup1->setItemIndex(int(start.mode));
    UpdateDisplay();
    ui->TabSheet1->Show();
}

void TForm1::SetTimeKeyUp(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    // ToolkitKeyCode has already turned Return and keypad Enter into 13.
    if (Key == EnterKeyCode)
        StartNewClick(Sender);
}

// Browse: a WAV file for the alarm.
void TForm1::Button1Click(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!OpenDialog1.Execute(this))
        return;
    const QString name = OpenDialog1.FileName;
    if (!FileExists(name))
        return;
    // The settings file keeps the name on one line; such a name would come
    // back as another one.
    if (TFileNameEdit::holdsLineBreak(name)) {
        m_services.messageBox.showWarning(
            this, m_application.Title(),
            QStringLiteral("The name of this file holds a line break, which the settings file "
                           "cannot keep. Rename the file, or choose another one."));
        return;
    }
    ui->SetWav->setText(name);
    // Each tick passes this box to Timer.Tick, so a chosen file takes effect without a further
    // click.
    ui->UseWavFile->setChecked(true);
}

void TForm1::TestClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The same native name the alarm plays, tried whether or not UseWavFile is checked; a missing
    // file stays silent here, where the alarm would beep.
    const QByteArray name = ui->SetWav->nativeText();
    if (FileExists(name))
        m_services.sound.PlaySoundAsync(name);
}
