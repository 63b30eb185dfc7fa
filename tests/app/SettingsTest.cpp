// SPDX-License-Identifier: MIT
#include "settings/Settings.h"
#include "settings/EIniFileException.h"

#include "tests/settings/IniTestFiles.h"

#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "tests/fakes/TimerStates.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Runs the program on fakes with a given settings file and compares controls, timer and saved
// bytes with what is expected. start() comes first in a case: it makes a new program with the file
// already in place, and the other helpers work on that program. load() feeds another file to the
// same window, while saved() runs the close handler's save and returns the file's bytes. Many
// cases are tables, whose rows pair text from a file with the state it must lead to.
class SettingsTest : public ::testing::Test
{
protected:
    // Runs the program's start with `file` as the settings file (none if nullopt).
    void start(const std::optional<QByteArray>& file = std::nullopt)
    {
        // The old program goes first; assigning alone would build the second while the first still
        // lives, and both would share the global Form1.
        program.reset();
        // The callback is handed the fakes while the program is being set up, so the file is there
        // when the window reads its settings.
        program = std::make_unique<FakeProgram>([&](FakePlatform& fakes) {
            if (file)
                writeBytes(fakes.settingsPath(), *file);
        });
    }

    // Replaces the file and runs the window's creation sequence, which reads
    // it, again on the running window: what a case set on a control before
    // stays unless the file changes it.
    void load(const QByteArray& file)
    {
        writeBytes(settingsPath(), file);
        Form1->DoCreate();
    }

    // The close handler's save, as the application runs it when the session
    // ends, without closing the window.
    static void save()
    {
        // Passed because the handler takes one. Nothing reads it afterwards, so no close follows
        // from here.
        TCloseAction action = TCloseAction::caHide;
        Form1->OnClose(Form1, action);
    }

    QByteArray saved()
    {
        // Each call saves again, over the file the last one left, so it shows the controls as they
        // are now.
        save();
        return readBytes(settingsPath());
    }

    // The model itself rather than the window's view of it, so a case can set the count directly.
    TimerModel& timer() { return program->parts.timer; }

    QString settingsPath() const { return program->platform.settingsPath(); }

    void TearDown() override { program.reset(); }

    // Null until start() or a case's own set-up fills it, and the helpers above do not check for
    // that.
    std::unique_ptr<FakeProgram> program;
};

TEST_F(SettingsTest, WithoutFileStartsAsLaidOutAndFirstSaveWritesAllKeys)
{
    start();
    EXPECT_EQ(Form1->y(), 280);
    EXPECT_EQ(Form1->x(), 367);
    EXPECT_TRUE(Controls().StartRunning->isChecked());
    EXPECT_FALSE(Controls().StartMinimized->isChecked());
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), 0);
    // The count is in seconds and the field in minutes: 1800 / 60 gives the 30 expected below.
    EXPECT_EQ(Form1->timer().CountSeconds(), 1800);
    EXPECT_EQ(Controls().SetTime->text(), QStringLiteral("30"));
    EXPECT_FALSE(Controls().UseWavFile->isChecked());
    EXPECT_EQ(Controls().SetWav->text(), QString());
    // Has to be asked before saved(), which creates the file.
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));

    // The whole file is compared, so an added, missing or reordered line fails as well.
    EXPECT_EQ(printable(saved()), printable(FirstSave));
}

// Check boxes ------------------------------------------------------------------

enum class Box { Checked, Unchecked, Unchanged };

struct BoolCase
{
    // nullopt leaves the line out, which is not the same as an empty value. A std::string can hold
    // the NUL that one row needs.
    std::optional<std::string> value;
    Box expected;
};

// Blanks around a value and a matching pair of quotes are dropped first. What is left unchecks the
// box if it is exactly NO, leaves it alone if it is exactly ERROR, and checks it otherwise, even
// when empty. A missing line acts like ERROR.
TEST_F(SettingsTest, CheckBoxesUncheckOnlyOnUpperCaseNo)
{
    const BoolCase cases[] = {
        {"NO", Box::Unchecked},
        {"  NO  ", Box::Unchecked},
        {"YES", Box::Checked},
        {"no", Box::Checked},
        {"No", Box::Checked},
        {"", Box::Checked},
        {"maybe", Box::Checked},
        {"NO\0"s, Box::Checked},
        {"NO NO", Box::Checked},
        {"ERROR", Box::Unchanged},
        {"error", Box::Checked},
        {std::nullopt, Box::Unchanged},
        // A value in matching quotes reads without them.
        {"\"NO\"", Box::Unchecked},
        {"'NO'", Box::Unchecked},
        {"\"NO'", Box::Checked},
        {"\"ERROR\"", Box::Unchanged},
    };
    // One window serves all rows, as load() makes it read each file anew.
    start();
    const struct
    {
        const char* key;
        QCheckBox* box;
    } boxes[] = {{"START RUNNING", Controls().StartRunning},
                 {"START MINIMIZED", Controls().StartMinimized},
                 {"USE WAV FILE", Controls().UseWavFile}};

    for (const auto& target : boxes) {
        for (const BoolCase& c : cases) {
            // Both earlier states are needed to tell a box left alone from one that was set: a
            // missing line must keep true as true and false as false. With three boxes and 16
            // values this makes 96 loads.
            for (const bool before : {false, true}) {
                SCOPED_TRACE(std::string(target.key) + "=" +
                             printable(QByteArray::fromStdString(c.value.value_or("<absent>"))));
                SCOPED_TRACE(before);
                target.box->setChecked(before);
                QByteArray file("[SETTINGS]\r\n");
                // Joined as std::string, which carries its length, so the value with a NUL is not
                // cut short there.
                if (c.value)
                    file += target.key + ("="s + *c.value + "\r\n");
                load(file);
                const bool expected =
                    c.expected == Box::Unchanged ? before : c.expected == Box::Checked;
                EXPECT_EQ(target.box->isChecked(), expected);
            }
        }
    }
}

// Counting mode -----------------------------------------------------------------

struct ModeCase
{
    const char* countDown; // nullptr: no such line
    const char* clockMode;
    int expected; // -1: as before the file was read
};

// CLOCK MODE counts only when it is exactly YES, and then gives mode 2 whatever COUNT DOWN says.
// Otherwise COUNT DOWN decides: NO gives 1, and other text, even empty, gives 0. ERROR counts as
// no line. So NO with yes gives 1, while ERROR with YES gives 2.
TEST_F(SettingsTest, ModeFromCountDownAndClockMode)
{
    const ModeCase cases[] = {
        {nullptr, nullptr, -1}, {"YES", nullptr, 0}, {"NO", nullptr, 1},     {"maybe", nullptr, 0},
        {"no", nullptr, 0},     {"", nullptr, 0},    {"ERROR", nullptr, -1}, {"NO", "YES", 2},
        {nullptr, "YES", 2},    {"YES", "YES", 2},   {"NO", "yes", 1},       {"NO", "NO", 1},
        {nullptr, "yes", -1},   {nullptr, "", -1},   {"NO", "ERROR", 1},     {"ERROR", "YES", 2},
    };
    start();
    for (const ModeCase& c : cases) {
        // Each earlier choice is tried to show that none of them survives the load.
        for (const int before : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.countDown ? c.countDown : "<absent>") + " / " +
                         (c.clockMode ? c.clockMode : "<absent>"));
            SCOPED_TRACE(before);
            Controls().RadioGroup1->setItemIndex(before);
            QByteArray file("[SETTINGS]\r\n");
            if (c.countDown)
                file += "COUNT DOWN=" + QByteArray(c.countDown) + "\r\n";
            if (c.clockMode)
                file += "CLOCK MODE=" + QByteArray(c.clockMode) + "\r\n";
            load(file);
            // The creation sequence sets Count Down before it reads the file,
            // whatever was chosen before.
            EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), c.expected < 0 ? 0 : c.expected);
        }
    }
}

// Start time --------------------------------------------------------------------

struct StartTimeCase
{
    const char* value; // nullptr: no such line
    // As wide as the timer's count, so the table can state products that have wrapped.
    qint32 expected;
};

// The minutes are multiplied by 60 in 32 bits. 35791394 gives 2147483640, which still fits; one
// more gives 2147483700, which less 2^32 is -2147483596. 71582789 passes 2^32 and comes out as 44.
// $FFFFFFFF is read as -1 and gives -60, but the decimal 2147483648 is out of range and falls back
// to the default.
TEST_F(SettingsTest, StartTimeIsMinutesTimesSixtyWrapping)
{
    // Hex with 0x or $, a sign, outer blanks and matching quotes are accepted: $2D is 45, so 2700.
    // Text left over after the number makes the whole value invalid, as in "45 min".
    const StartTimeCase cases[] = {
        {"abc", 1800},
        {"45 min", 1800},
        {"4.5", 1800},
        {"", 1800},
        {"ERROR", 1800},
        {nullptr, 1800},
        {"0x2D", 2700},
        {"$2D", 2700},
        {"+45", 2700},
        {" 45 ", 2700},
        {"-5", -300},
        {"0", 0},
        {"35791394", 2147483640},
        {"35791395", -2147483596},
        {"-35791394", -2147483640},
        {"-35791395", 2147483596},
        {"71582789", 44},
        {"$FFFFFFFF", -60},
        {"2147483648", 1800},
        {"\"45\"", 2700},
        {"'45'", 2700},
        {"\"45", 1800},
    };
    start();
    for (const StartTimeCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<absent>");
        // The default comes from the present count, so it is put back for each row. Without this
        // the invalid value after a -300 would yield -300 again.
        SetCount(timer(), 1800);
        QByteArray file("[SETTINGS]\r\n");
        if (c.value)
            file += "START TIME=" + QByteArray(c.value) + "\r\n";
        load(file);
        EXPECT_EQ(Form1->timer().CountSeconds(), c.expected);
    }
}

// A count of -150 is -2.5 minutes. Truncated that is -2 and gives -120; rounding down would give
// -3 and -180.
TEST_F(SettingsTest, StartTimeDefaultTruncatesTowardZero)
{
    start();
    // Set before the load, because the invalid START TIME falls back to the count it finds.
    SetCount(timer(), -150);
    load("[SETTINGS]\r\nSTART TIME=abc\r\n");
    EXPECT_EQ(Form1->timer().CountSeconds(), -120);
}

// The field shows the value in decimal minutes, not the text of the file: $2D appears as 45.
TEST_F(SettingsTest, StartTimeReachesTheMinutesField)
{
    start("[SETTINGS]\r\nSTART TIME=$2D\r\n");
    EXPECT_EQ(Form1->timer().CountSeconds(), 2700);
    EXPECT_EQ(Controls().SetTime->text(), QStringLiteral("45"));
}

// Window position ---------------------------------------------------------------

struct PositionCase
{
    // A null pointer leaves the line out, as in the tables above.
    const char* top;
    const char* left;
    int y;
    int x;
};

// Places far off the screen are taken as they stand. Hex is read with $ or a bare x, so $10 is 16
// and x20 is 32. An invalid value leaves the laid-out 280 from the top or 367 from the left.
TEST_F(SettingsTest, PositionIsAppliedAsRead)
{
    const PositionCase cases[] = {
        {"-3000", "5000", -3000, 5000}, {"$10", "x20", 16, 32},       {"0", "0", 0, 0},
        {"abc", "", 280, 367},          {nullptr, nullptr, 280, 367}, {"12 px", "1.5", 280, 367},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.top ? c.top : "<absent>");
        QByteArray file("[SETTINGS]\r\n");
        if (c.top)
            file += "WINDOW TOP=" + QByteArray(c.top) + "\r\n";
        if (c.left)
            file += "WINDOW LEFT=" + QByteArray(c.left) + "\r\n";
        // A new program for each row, so that 280 and 367 are the layout's own and not left from
        // the row before.
        start(file);
        EXPECT_EQ(Form1->y(), c.y);
        EXPECT_EQ(Form1->x(), c.x);
    }
}

// Only a frame the window system showed gives the position written. The
// window system moves the window in each case, as a window manager placing
// an iconic window or a platform reporting its own origin (Wayland's 0,0
// less the decoration) does.
TEST_F(SettingsTest, PositionWrittenIsTheShownFramesOrTheOneRead)
{
    enum class Shown { Normal, MinimisedOnly, NormalThenMinimised };
    const struct
    {
        const char* what;
        // Whether the fake window system counts as one that places frames. Where it does not, the
        // position read from the file is written back even for a window that was shown.
        bool framesPlaced;
        Shown shown;
        bool framesPosition; // else the file's
    } cases[] = {
        {"shown where frames are placed", true, Shown::Normal, true},
        {"minimised after it was shown: its restored place", true, Shown::NormalThenMinimised,
         true},
        {"started minimised, never shown", true, Shown::MinimisedOnly, false},
        {"a window system without positions", false, Shown::Normal, false},
        {"a window system without positions, minimised later", false, Shown::NormalThenMinimised,
         false},
    };
    // The two points differ in both coordinates, so the saved lines show which of them was used.
    // As x and y, this one matches WINDOW LEFT=50 and WINDOW TOP=40.
    const QPoint read(50, 40);
    const QPoint movedTo(200, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(QByteArray("[SETTINGS]\r\nWINDOW TOP=40\r\nWINDOW LEFT=50\r\n"));
        // Set before the window is shown, so it holds for the first show too.
        program->platform.windowEvents.framesPlaced = c.framesPlaced;
        if (c.shown == Shown::MinimisedOnly)
            Form1->showMinimized();
        else
            Form1->show();
        // The native window exists once the widget has been shown, and the move below is addressed
        // to it.
        ASSERT_TRUE(Form1->windowHandle());
        // As a window manager's configure notice arrives.
        QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
            Form1->windowHandle(), QRect(movedTo, Form1->windowHandle()->size()));
        // If both places were the same, either rule would write the same lines and the case would
        // prove nothing.
        ASSERT_NE(Form1->FramePosition(), read) << "the window system did not move the window";
        if (c.shown == Shown::NormalThenMinimised)
            Form1->showMinimized();
        // Taken after any minimising and before the save, so it is the place the window reports
        // when the file is written.
        const QPoint frame = Form1->FramePosition();
        const QByteArray file = saved();
        const QPoint expected = c.framesPosition ? frame : read;
        // The line ends on both sides make it match whole lines, so 40 is not found inside 400,
        // and they also fix the order of top before left.
        const QByteArray lines = QByteArray("\r\nWINDOW TOP=") + QByteArray::number(expected.y()) +
                                 "\r\nWINDOW LEFT=" + QByteArray::number(expected.x()) + "\r\n";
        EXPECT_TRUE(file.contains(lines))
            << printable(file) << " frame at " << frame.x() << "," << frame.y();
    }
}

// WAV file ----------------------------------------------------------------------

TEST_F(SettingsTest, WavFileReplacesTheFieldUnlessMissing)
{
    // 3000 bytes with the folder, of which the first 2047 are expected in the field.
    const QByteArray longName = "/snd/" + QByteArray(2995, 'w');
    const struct
    {
        // Kept as bytes, since the file holds UTF-8 and the field shows the decoded text.
        std::optional<QByteArray> value;
        QString expected;
    } cases[] = {
        {QByteArray("/snd/bell.wav"), QStringLiteral("/snd/bell.wav")},
        {QByteArray("  /snd/two  blanks.wav  "), QStringLiteral("/snd/two  blanks.wav")},
        {QByteArray("/snd/Glocke \xC3\xBC.wav"), QStringLiteral("/snd/Glocke \u00FC.wav")},
        {QByteArray(""), QString()},
        {QByteArray("ERROR"), QStringLiteral("before")},
        {std::nullopt, QStringLiteral("before")},
        {longName, QString::fromLatin1(longName.left(2047))},
    };
    start();
    for (const auto& c : cases) {
        // Cut to 40 bytes to keep the long name from flooding the message.
        SCOPED_TRACE(c.value.value_or("<absent>").left(40).toStdString());
        // Put back for each row, so that a field left alone can be told from one that was emptied.
        Controls().SetWav->setText(QStringLiteral("before"));
        QByteArray file("[SETTINGS]\r\n");
        if (c.value)
            file += "WAV FILE=" + *c.value + "\r\n";
        load(file);
        EXPECT_EQ(Controls().SetWav->text(), c.expected);
    }
}

// A lone E9 byte is not valid UTF-8, so the shown text cannot stand for it. The field therefore
// keeps the bytes it was given beside the text, and the save writes those while the text is
// unchanged.
TEST_F(SettingsTest, WavNameThatIsNotUtf8IsKeptByteForByte)
{
    const QByteArray latin1("/tmp/caf\xE9.wav");
    start("[SETTINGS]\r\nWAV FILE=" + latin1 + "\r\n");
    EXPECT_EQ(Controls().SetWav->nativeText(), latin1);
    EXPECT_TRUE(saved().contains(QByteArray("\r\nWAV FILE=" + latin1 + "\r\n")));

    // A changed text is written as shown; back to what the bytes showed,
    // the bytes come back too.
    const QString shown = Controls().SetWav->text();
    Controls().SetWav->setText(QStringLiteral("/tmp/caf\u00E9.wav"));
    EXPECT_TRUE(saved().contains("\r\nWAV FILE=/tmp/caf\xC3\xA9.wav\r\n"));
    Controls().SetWav->setText(shown);
    EXPECT_TRUE(saved().contains(QByteArray("\r\nWAV FILE=" + latin1 + "\r\n")));
}

TEST_F(SettingsTest, WavNameThatIsNotUtf8ReachesTheSoundAsItsBytes)
{
    // The file exists under its Latin-1 name, which no QString can hold.
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // The process number keeps test runs that share the temporary folder apart.
    const QByteArray latin1 = folder + "/vornic-caf\xE9-" + QByteArray::number(::getpid()) + ".wav";
    QFile::remove(QFile::decodeName(latin1));
    {
        // The system call takes the name as bytes, so the E9 reaches the disk as it is.
        const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // USE WAV FILE is on so that the alarm further down plays the file as well.
    start("[SETTINGS]\r\nUSE WAV FILE=YES\r\nWAV FILE=" + latin1 + "\r\n");
    Controls().Test->click();
    // fromLatin1 turns each byte into one character, so the expected entry shows the name byte for
    // byte, with E9 as U+00E9.
    EXPECT_EQ(program->platform.sound.calls,
              QStringList(QStringLiteral("play:") + QString::fromLatin1(latin1)));
    // The alarm's first step plays it too, instead of beeping for a missing file.
    program->platform.sound.calls.clear();
    // One second left, so a single tick runs the count out and starts the alarm.
    SetCount(timer(), 1);
    TickTimer1();
    EXPECT_EQ(program->platform.sound.calls,
              QStringList(QStringLiteral("play:") + QString::fromLatin1(latin1)));
    ::unlink(latin1.constData());
}

TEST_F(SettingsTest, PastedLineBreaksAddNoLinesToTheFile)
{
    start();
    Controls().SetWav->clear();
    // insert() puts text in at the cursor as a paste does. The breaks are dropped and the pieces
    // run together.
    Controls().SetWav->insert(QStringLiteral("a\r\nSTART RUNNING=NO\r\nUSE WAV FILE=YES"));
    const QByteArray file = saved();
    // The section line and nine keys make ten line ends; a break that got through would add more.
    EXPECT_EQ(file.count('\n'), 10) << printable(file);
    EXPECT_TRUE(file.contains("\r\nWAV FILE=aSTART RUNNING=NOUSE WAV FILE=YES\r\n"));
    // Read back as a check from the other side: the pasted words must not act as settings of their
    // own.
    start(file);
    EXPECT_TRUE(Controls().StartRunning->isChecked());
    EXPECT_FALSE(Controls().UseWavFile->isChecked());
}

// Saving ------------------------------------------------------------------------

TEST_F(SettingsTest, SaveWritesEachModeAndClockModeLeavesCountDown)
{
    // Modes 0 and 1 write both lines. Mode 2 writes CLOCK MODE=YES and does not touch COUNT DOWN:
    // a value in the file stays, even maybe, and where there is none no line is added.
    const struct
    {
        int mode;
        std::optional<QByteArray> before;
        QByteArray modeLines;
    } cases[] = {
        {0, std::nullopt, "COUNT DOWN=YES\r\nCLOCK MODE=NO\r\n"},
        {1, std::nullopt, "COUNT DOWN=NO\r\nCLOCK MODE=NO\r\n"},
        {2, std::nullopt, "CLOCK MODE=YES\r\n"},
        {1, FirstSave, "COUNT DOWN=NO\r\nCLOCK MODE=NO\r\n"},
        {2, QByteArray(FirstSave).replace("COUNT DOWN=YES", "COUNT DOWN=NO"),
         "COUNT DOWN=NO\r\nCLOCK MODE=YES\r\n"},
        {2, QByteArray(FirstSave).replace("COUNT DOWN=YES", "COUNT DOWN=maybe"),
         "COUNT DOWN=maybe\r\nCLOCK MODE=YES\r\n"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.before.has_value());
        // A save keeps lines it finds, so a COUNT DOWN left by the row before would show up in a
        // mode 2 row that expects none.
        QFile::remove(settingsPath());
        if (c.before)
            writeBytes(settingsPath(), *c.before);
        Controls().RadioGroup1->setItemIndex(c.mode);
        // Just the two mode lines are swapped in the first save's text, so a change to another
        // line fails too.
        const QByteArray expected =
            QByteArray(FirstSave).replace("COUNT DOWN=YES\r\nCLOCK MODE=NO\r\n", c.modeLines);
        EXPECT_EQ(printable(saved()), printable(expected));
    }
}

TEST_F(SettingsTest, FileFirstWrittenInClockModeStartsInClockMode)
{
    start();
    Controls().RadioGroup1->setItemIndex(2);
    const QByteArray file = saved();
    // The case is about a file without that line. CLOCK MODE=YES alone must then bring the mode
    // back.
    ASSERT_FALSE(file.contains("COUNT DOWN"));
    start(file);
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), 2);
}

TEST_F(SettingsTest, RoundTripThroughARestart)
{
    start();
    // Negative and far off the screen, to show that a save does not pull the position back into
    // view.
    Form1->move(-20, -3000);
    Controls().StartRunning->setChecked(false);
    Controls().StartMinimized->setChecked(true);
    Controls().RadioGroup1->setItemIndex(1);
    Controls().UseWavFile->setChecked(true);
    Controls().SetWav->setText(QStringLiteral("/snd/Z\u00E4hler =; [x].wav"));
    // Typed into the field without starting: the empty positions stay blanks.
    Controls().SetTime->setText(QString());
    // Typed key by key, so that the edit mask takes part as it does for a user.
    QTest::keyClicks(Controls().SetTime, QStringLiteral("12"));
    // Taken from the field rather than spelled out, because it includes the blanks of the unfilled
    // positions.
    const QByteArray fieldText = Controls().SetTime->text().toLocal8Bit();
    const QByteArray file = saved();
    EXPECT_TRUE(file.contains(QByteArray("\r\nSTART TIME=" + fieldText + "\r\n")))
        << printable(file);

    start(file);
    EXPECT_EQ(Form1->y(), -3000);
    EXPECT_EQ(Form1->x(), -20);
    EXPECT_FALSE(Controls().StartRunning->isChecked());
    EXPECT_TRUE(Controls().StartMinimized->isChecked());
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), 1);
    // 12 minutes times 60: the blanks saved with the number do not hinder the reading.
    EXPECT_EQ(Form1->timer().CountSeconds(), 720);
    EXPECT_TRUE(Controls().UseWavFile->isChecked());
    EXPECT_EQ(Controls().SetWav->text(), QStringLiteral("/snd/Z\u00E4hler =; [x].wav"));
    // Saved again, only the field's text differs: the start put 12 into it.
    const QByteArray again = QByteArray(file).replace(
        QByteArray("START TIME=" + fieldText + "\r\n"), "START TIME=12\r\n");
    // Shows that reading and saving again is stable apart from that one line.
    EXPECT_EQ(printable(saved()), printable(again));
}

// Section and key names match in any case, and blanks or tabs around the equals sign are ignored.
// A key counts only within its own section, so the 99 under [Later] does not become the start
// time.
TEST_F(SettingsTest, HandEditedFileIsReadAndKeepsItsOtherLines)
{
    const QByteArray handEdited("; my timer\r\n"
                                "[Colours]\r\n"
                                "back = black\r\n"
                                "\r\n"
                                "[settings]\r\n"
                                "  start running = NO\r\n"
                                "window top =  100\n"
                                "; no sound today\r\n"
                                "Use Wav File\t=\tno\r\n"
                                "\r\n"
                                "[Later]\r\n"
                                "START TIME=99\r\n");
    start(handEdited);
    EXPECT_FALSE(Controls().StartRunning->isChecked());
    EXPECT_EQ(Form1->y(), 100);
    // The file's lower-case no is not NO, so it checks the box, and the save below turns it into
    // YES.
    EXPECT_TRUE(Controls().UseWavFile->isChecked());
    EXPECT_EQ(Form1->timer().CountSeconds(), 1800);

    // A key already there keeps its spelling, spacing and line end, even the single line feed
    // after window top. The missing keys are added at the end of their section, before the blank
    // line that sets off the next one.
    const QByteArray expected("; my timer\r\n"
                              "[Colours]\r\n"
                              "back = black\r\n"
                              "\r\n"
                              "[settings]\r\n"
                              "  start running = NO\r\n"
                              "window top =  100\n"
                              "; no sound today\r\n"
                              "Use Wav File\t=\tYES\r\n"
                              "WINDOW LEFT=367\r\n"
                              "START MINIMIZED=NO\r\n"
                              "COUNT DOWN=YES\r\n"
                              "CLOCK MODE=NO\r\n"
                              "START TIME=30\r\n"
                              "WAV FILE=\r\n"
                              "\r\n"
                              "[Later]\r\n"
                              "START TIME=99\r\n");
    EXPECT_EQ(printable(saved()), printable(expected));
}

TEST_F(SettingsTest, UnwritableFileThrowsWithThePathAndWritesNothing)
{
    const struct
    {
        const char* name;
        // The settings file is looked for beside this path, so the path decides where the save
        // must fail.
        const char* exe; // in the test's folder
        bool directoryAtPath;
    } cases[] = {
        {"missing folder", "gone/vornic", false},
        {"directory at the path", "vornic", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString exe;
        QString file;
        program.reset();
        program = std::make_unique<FakeProgram>([&](FakePlatform& fakes) {
            exe = fakes.dir.filePath(QString::fromLatin1(c.exe));
            fakes.executablePath = QFile::encodeName(exe);
            // Named after the program with .INI added, in the program's folder.
            file = QFileInfo(exe).path() + QStringLiteral("/vornic.INI");
            if (c.directoryAtPath) {
                // An ASSERT leaves just the function it stands in, here the lambda, so the program
                // is still made and the case goes on.
                ASSERT_TRUE(QDir().mkpath(file));
            }
        });
        try {
            save();
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            // The message carries the full path, so a user can see which file was meant.
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.toStdString());
        }
        // Holds in both cases: the directory must have gained no entry, hidden ones included, and
        // in the missing folder there is nothing to list.
        EXPECT_TRUE(QDir(file).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// A folder named in Latin-1 under a UTF-8 locale: the file beside the program
// is read and written there, byte for byte, and nowhere else.
TEST_F(SettingsTest, FolderNameThatIsNotUtf8KeepsItsBytes)
{
    // Filled in by the callback and used after it, so it is declared outside.
    QByteArray folder;
    program.reset();
    program = std::make_unique<FakeProgram>([&](FakePlatform& fakes) {
        folder = QFile::encodeName(fakes.dir.path()) + "/caf\xE9";
        // Made by the system call, which takes the bytes of the name unchanged.
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        fakes.executablePath = folder + "/vornic";
        const int fd = ::open(QByteArray(folder + "/vornic.INI").constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray ini = "[SETTINGS]\r\nSTART TIME=7\r\n";
        ASSERT_EQ(::write(fd, ini.constData(), size_t(ini.size())), ssize_t(ini.size()));
        ::close(fd);
    });
    // Proves that the file in this folder was the one read, since the layout's own time is 30
    // minutes.
    EXPECT_EQ(Form1->timer().CountSeconds(), 7 * 60);

    Controls().SetTime->setText(QStringLiteral("9"));
    save();
    // Read back through the byte path. The start time is compared as text, as the file holds it.
    EXPECT_EQ(ReadSettings(folder + "/vornic.INI").StartTime, QByteArray("9"));
    // Nothing went to a name the bytes would have turned into. (Qt lists no
    // such name, nor can it remove it.)
    const auto entries = [](const QByteArray& path) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path.constData())) {
            while (const dirent* e = ::readdir(dir)) {
                // readdir also returns the folder itself and its parent, which are not entries to
                // compare.
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            }
            ::closedir(dir);
        }
        // readdir gives no fixed order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    // A second folder here would mean that the name had been decoded and written back with other
    // bytes.
    EXPECT_EQ(entries(QFile::encodeName(program->platform.dir.path())),
              std::vector<std::string>{"caf\xE9"});
    EXPECT_EQ(entries(folder), std::vector<std::string>{"vornic.INI"});
    ::unlink(QByteArray(folder + "/vornic.INI").constData());
    ::rmdir(folder.constData());
    // A relative name, so it is looked for in the working directory, where a save with an empty
    // program path would put it.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".INI")));
}

} // namespace
