// SPDX-License-Identifier: MIT
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "app/TOpenDialog.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/ProgramTest.h"
#include "tests/fakes/TimerStates.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the main window's push buttons, minutes field and WAV field through the widgets
// themselves, then checks the timer model, the display and what the fakes recorded. A test first
// puts the state it needs into the timer with SetCount, SetRunning or SetAlarmTicks, acts on a
// control, and reads the result back through Form1->timer() and Controls(). Time passes by calls
// of tick(); only the file dialog test lets the real Timer1 run. Dialog answers, warnings and
// sounds go through fakes(), whose records keep growing until cleared, so loops that count them
// clear them first.
class CommandsTest : public ProgramTest
{
protected:
    // Creates an empty file in the fakes' directory and returns its full path. The QFile closes on
    // return, so the file is there for the caller. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    QString makeFile(const char* name)
    {
        const QString path = fakes().dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
};

// Which texts start and what count they give is the model's table
// (TimerModelTest); here, what the window makes of each kind of outcome in
// each mode: display, title, colours, mode, page and field.
TEST_F(CommandsTest, StartFromTheSetPageOverFieldTextsAndModes)
{
    struct Row
    {
        // Texts go in as typed, blanks included: leading blanks are gone after a start ("   7"
        // becomes "7"), trailing ones stay ("7   ").
        const char* field;
        int mode;
        // Outcome; a failed or empty start leaves count, page and mode alone.
        bool starts;
        // Minutes times 60, so "7" gives 420 and "-5" gives -300, which the display shows as
        // 00:00. The largest row, 35791394, gives 2147483640, just 7 below the qint32 limit; one
        // minute more would not fit.
        qint32 count;
        const char* display;
        // A successful start in mode 2 goes back to mode 0 and one in mode 1 stays there. A failed
        // start in mode 2 leaves 2.
        int modeAfter;
        // A text that fails, such as "1 30", is replaced by the whole minutes of the count: 754 /
        // 60 gives "12". An empty field stays empty.
        const char* fieldAfter;
    } const rows[] = {
        {"", 0, false, 754, "12:34", 0, ""},
        {"   7", 0, true, 420, "07:00", 0, "7"},
        {"7   ", 1, true, 420, "07:00", 1, "7   "},
        {"7", 2, true, 420, "07:00", 0, "7"},
        {"0045", 2, true, 2700, "45:00", 0, "0045"},
        {"1 30", 0, false, 754, "12:34", 0, "12"},
        {"1 30", 2, false, 754, "12:34", 2, "12"},
        {"-5", 0, true, -300, "00:00", 0, "-5"},
        {"35791394", 1, true, 2147483640, "35791394:00", 1, "35791394"},
    };
    for (const Row& row : rows) {
        // Both traces are needed to tell the rows apart, as "1 30" comes once in mode 0 and once
        // in mode 2.
        SCOPED_TRACE(row.field);
        SCOPED_TRACE(row.mode);
        // The rows share one window, so each sets the whole state again. 754 seconds is 12 * 60 +
        // 34, the 12:34 put on the display below.
        SetCount(timer(), 754);
        SetRunning(timer(), false);
        // Six alarm ticks and white on black look like an alarm under way. A successful start must
        // undo both, and a failed one must leave both as they are.
        SetAlarmTicks(timer(), 6);
        Controls().Label1->setCaption(QStringLiteral("12:34"));
        Controls().Label1->setFontColor(Qt::white);
        Controls().Label1->setColor(Qt::black);
        Controls().RadioGroup1->setItemIndex(row.mode);
        // With the Set page in front, a start shows as the change to TabSheet1.
        Controls().TabSheet2->Show();
        Controls().SetTime->setText(QString::fromLatin1(row.field));

        Controls().StartNew->click();

        EXPECT_EQ(Form1->timer().CountSeconds(), row.count);
        EXPECT_EQ(Controls().Label1->Caption(), QString::fromLatin1(row.display));
        EXPECT_EQ(Form1->timer().Running(), row.starts);
        EXPECT_EQ(Form1->timer().AlarmTicks(), row.starts ? 0 : 6);
        EXPECT_EQ(Controls().Label1->FontColor(), QColor(row.starts ? Qt::black : Qt::white));
        EXPECT_EQ(Controls().Label1->Color(), QColor(row.starts ? Qt::white : Qt::black));
        EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), row.modeAfter);
        EXPECT_EQ(Controls().PageControl1->ActivePage(),
                  row.starts ? Controls().TabSheet1 : Controls().TabSheet2);
        EXPECT_EQ(Controls().SetTime->text(), QString::fromLatin1(row.fieldAfter));
        // The title is not set up by the rows, so after a failed start there is no expected value
        // to compare it with.
        if (row.starts) {
            EXPECT_EQ(Application->Title(), QString::fromLatin1(row.display));
        }
    }
}

TEST_F(CommandsTest, FailedStartWritesTheWholeMinutesOfTheCurrentCount)
{
    // The division rounds towards zero: -61 gives -1 and -59 gives 0, where rounding down would
    // give -2 and -1.
    for (auto [count, text] : {std::pair{30, "0"}, {-61, "-1"}, {-59, "0"}, {754, "12"}}) {
        SetCount(timer(), count);
        Controls().SetTime->setText(QStringLiteral("1 30"));
        Controls().StartNew->click();
        EXPECT_EQ(Controls().SetTime->text(), QString::fromLatin1(text)) << count;
        EXPECT_EQ(Form1->timer().CountSeconds(), count);
    }
}

TEST_F(CommandsTest, StartMidAlarmGivesNormalColoursAndRearms)
{
    // From a count of zero each tick is already an alarm step, so three ticks give three alarm
    // ticks.
    SetCount(timer(), 0);
    tick(3);
    ASSERT_EQ(Form1->timer().AlarmTicks(), 3);
    // Zero minutes is a valid start that leaves the count at zero, so the very next tick has to be
    // the first step of a new alarm.
    Controls().SetTime->setText(QStringLiteral("0"));
    Controls().StartNew->click();
    EXPECT_EQ(Form1->timer().AlarmTicks(), 0);
    EXPECT_EQ(Controls().Label1->Color(), QColor(Qt::white));
    tick();
    EXPECT_EQ(Form1->timer().AlarmTicks(), 1);
    // Three sounds from the ticks before the start and one from the tick after it.
    EXPECT_EQ(fakes().sound.calls.size(), 4);
}

TEST_F(CommandsTest, EnterInTheFieldStartsEachTimeFromTheFullMinutes)
{
    Form1->show();
    Controls().TabSheet2->Show();
    Controls().SetTime->setText(QStringLiteral("5"));
    // The main and the keypad Enter, and Return with each of three modifiers, must all start the
    // timer.
    for (auto [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                  {Qt::Key_Enter, Qt::KeypadModifier},
                                  {Qt::Key_Return, Qt::ShiftModifier},
                                  {Qt::Key_Return, Qt::ControlModifier},
                                  {Qt::Key_Return, Qt::AltModifier}}) {
        // A count of 1 and a stopped timer make each start visible; without this the 300 of the
        // round before would pass for a new one.
        SetCount(timer(), 1);
        SetRunning(timer(), false);
        // Only the release is sent, so the start has to hang on the key's release, not its press.
        // It goes straight to the field, even after the first start has turned to the Timer page.
        QTest::keyRelease(Controls().SetTime, key, modifiers);
        EXPECT_EQ(Form1->timer().CountSeconds(), 300) << key << " " << modifiers.toInt();
        EXPECT_TRUE(Form1->timer().Running());
    }
    // The counter-example: releasing Tab in the field must not start anything.
    SetCount(timer(), 1);
    QTest::keyRelease(Controls().SetTime, Qt::Key_Tab);
    EXPECT_EQ(Form1->timer().CountSeconds(), 1);
    Form1->hide();
}

TEST_F(CommandsTest, SetPageTakesTheFocusInTheMinutesField)
{
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    // hasFocus() is true only in the active window, so the form has to be shown and activated
    // before the page is turned.
    Form1->activateWindow();
    Controls().PageControl1->setCurrentWidget(Controls().TabSheet2);
    EXPECT_TRUE(Controls().SetTime->hasFocus());
    Form1->hide();
}

TEST_F(CommandsTest, StopAndStartOnlySwitchCounting)
{
    Controls().Stop->click();
    // The window begins with 1800 seconds. Two ticks while stopped must take nothing off, and one
    // tick after Start takes off exactly one.
    tick(2);
    EXPECT_EQ(Form1->timer().CountSeconds(), 1800);
    Controls().Start->click();
    tick();
    EXPECT_EQ(Form1->timer().CountSeconds(), 1799);
}

TEST_F(CommandsTest, CloseButtonRunsTheCloseSequence)
{
    Form1->show();
    QTest::mouseClick(Controls().CloseBut, Qt::LeftButton);
    EXPECT_FALSE(Form1->isVisible());
    // The close sequence writes the settings file, so the file shows that the handler ran and the
    // window was not merely hidden.
    EXPECT_TRUE(QFile::exists(fakes().settingsPath()));
}

TEST_F(CommandsTest, BrowsePutsAnExistingFileIntoTheField)
{
    const QString wav = makeFile("bell.WAV");
    struct Row
    {
        // What the dialog gives back; nullopt means no name at all. A missing file and a directory
        // count as no usable answer too.
        std::optional<QString> answer;
        bool changes;
    } const rows[] = {
        {std::nullopt, false},
        {fakes().dir.filePath(QStringLiteral("gone.wav")), false},
        {fakes().dir.path(), false},
        {wav, true},
    };
    for (const Row& row : rows) {
        // Set again for each row, so that a change made by one row cannot pass for a change by the
        // next.
        Controls().SetWav->setText(QStringLiteral("before"));
        Controls().UseWavFile->setChecked(false);
        fakes().fileDialog.answer = row.answer;
        Controls().Button1->click();
        EXPECT_EQ(Controls().SetWav->text(), row.changes ? wav : QStringLiteral("before"));
        EXPECT_EQ(Controls().UseWavFile->isChecked(), row.changes);
    }
    EXPECT_EQ(fakes().fileDialog.filters.constFirst(), QStringLiteral("Wav Files (*.Wav)"));
    // The dialog proposes the name last confirmed.
    fakes().fileDialog.answer = std::nullopt;
    // The last row confirmed wav, so this opening has to propose it.
    Controls().Button1->click();
    EXPECT_EQ(fakes().fileDialog.proposed.constLast(), wav);
}

TEST_F(CommandsTest, BrowseRefusesANameWithALineBreak)
{
    // Such a name would come back from the settings file as other lines.
    for (const char* name : {"a\nSTART RUNNING=NO\n.wav", "b\r.wav"}) {
        const QString wav = makeFile(name);
        // The file must really exist under this name; otherwise the refusal could come from a
        // missing file and not from the line break.
        ASSERT_TRUE(QFile::exists(wav));
        fakes().messageBox.warnings.clear();
        Controls().SetWav->setText(QStringLiteral("before"));
        Controls().UseWavFile->setChecked(false);
        fakes().fileDialog.answer = wav;
        Controls().Button1->click();
        EXPECT_EQ(Controls().SetWav->text(), QStringLiteral("before"));
        EXPECT_FALSE(Controls().UseWavFile->isChecked());
        ASSERT_EQ(fakes().messageBox.warnings.size(), 1);
        // The fake records a warning as its title, a bar and the text, so this checks the title of
        // the box.
        EXPECT_TRUE(fakes().messageBox.warnings.constFirst().startsWith(Application->Title() +
                                                                        QLatin1Char('|')));
        EXPECT_TRUE(fakes().messageBox.warnings.constFirst().contains(QLatin1String("line break")));
    }
}

TEST_F(CommandsTest, LineBreaksNeverGetIntoTheWavField)
{
    Form1->show();
    Controls().PageControl1->setActivePage(Controls().TabSheet4);
    Form1->activateWindow();
    Controls().SetWav->setFocus();
    // Pasted, as from a terminal; inserted, as a drop does.
    Controls().SetWav->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("/snd/a\r\nSTART RUNNING=NO\r\n.wav\n"));
    QTest::keyClick(Controls().SetWav, Qt::Key_V, Qt::ControlModifier);
    // Carriage returns and line feeds are dropped and the pieces joined; the rest of the text
    // stays as it was.
    EXPECT_EQ(Controls().SetWav->text(), QStringLiteral("/snd/aSTART RUNNING=NO.wav"));
    // The cursor stands at the end after the paste, so only "/x" is added there.
    Controls().SetWav->insert(QStringLiteral("\n/x"));
    EXPECT_EQ(Controls().SetWav->text(), QStringLiteral("/snd/aSTART RUNNING=NO.wav/x"));
    QTest::keyClick(Controls().SetWav, Qt::Key_Return);
    // Ctrl+J is the line feed as a control character, a second way to type a break besides Return.
    QTest::keyClick(Controls().SetWav, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(Controls().SetWav->text(), QStringLiteral("/snd/aSTART RUNNING=NO.wav/x"));
}

// The dialog's own event loop is the only thing that can deliver the form's
// timer while it is open: a timer stopped or a loop held for the dialog shows
// as ticks that never come. The watchdog only ends such a wait; the test then
// fails on the ticks missing.
TEST_F(CommandsTest, TicksGoOnWhileTheFileDialogIsOpen)
{
    FakeFileDialog& dialog = fakes().fileDialog;
    qint32 countAtOpen = -1;
    int ticksWhileOpen = 0;
    bool watchdogNeeded = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
        watchdogNeeded = true;
        dialog.close();
    });
    // Connected after the form's own handler, so it sees each tick done.
    const QMetaObject::Connection counter =
        QObject::connect(Controls().Timer1, &QTimer::timeout, Form1, [&] {
            // The count goes up only while the dialog is open, since && skips the increment
            // otherwise. The second tick closes the dialog, which lets the click below return.
            if (dialog.isOpen() && ++ticksWhileOpen == 2)
                dialog.close();
        });
    dialog.whileOpen = [&] {
        countAtOpen = Form1->timer().CountSeconds();
        // The same timer, only faster; an inactive one stays inactive.
        Controls().Timer1->setInterval(1);
        // Two ticks one millisecond apart need far less than these 30 seconds, so a slow machine
        // does not set the watchdog off.
        watchdog.start(30000);
    };
    // Returns only once the dialog has closed, so everything above has to be connected before the
    // click.
    QTest::mouseClick(Controls().Button1, Qt::LeftButton);
    // The lambda refers to locals of this test while Timer1 and Form1 belong to the program, so
    // the connection must not outlast them.
    QObject::disconnect(counter);

    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(watchdogNeeded) << "no tick came while the dialog was open";
    EXPECT_EQ(ticksWhileOpen, 2);
    // Each tick takes one second off, so the model must have moved by exactly the two ticks seen.
    EXPECT_EQ(Form1->timer().CountSeconds(), countAtOpen - 2);
}

TEST_F(CommandsTest, TestPlaysAnExistingFileWhateverTheCheckBox)
{
    const QString wav = makeFile("bell.wav");
    struct Row
    {
        QString name;
        // The fake's full record for the row: one "play:" entry with the path, or nothing for an
        // empty, missing, directory or untrimmed name.
        QStringList calls;
    } const rows[] = {
        {QString(), {}},
        {fakes().dir.filePath(QStringLiteral("gone.wav")), {}},
        {fakes().dir.path(), {}},
        {wav + QLatin1Char(' '), {}}, // untrimmed
        {wav, {QStringLiteral("play:") + wav}},
    };
    for (const Row& row : rows) {
        fakes().sound.calls.clear();
        // The box stays off in all rows, so the sound in the last one shows that Test does not ask
        // it.
        Controls().UseWavFile->setChecked(false);
        Controls().SetWav->setText(row.name);
        Controls().Test->click();
        EXPECT_EQ(fakes().sound.calls, row.calls) << qPrintable(row.name);
    }
}

} // namespace
