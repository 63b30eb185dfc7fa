// SPDX-License-Identifier: MIT
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "tests/fakes/TimerStates.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A failed open is a fatal failure, but it ends only this helper: the calling test carries on
// without the file.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The defaults are the start state when a settings file yields no usable key, so {} expects
// exactly that. Rows fill the members by position: {12, 367, 0, "7", ""} changes only the top and
// the field.
struct Expected
{
    int top = 280;
    int left = 367;
    int mode = 0;
    const char* field = "30";
    const char* wav = "";
};

void expectStart(const Expected& e)
{
    EXPECT_EQ(Form1->y(), e.top);
    EXPECT_EQ(Form1->x(), e.left);
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), e.mode);
    EXPECT_EQ(Controls().SetTime->text(), QString::fromLatin1(e.field));
    EXPECT_EQ(Controls().SetWav->text(), QString::fromLatin1(e.wav));
}

TEST(BadInput, SettingsFilesThatAreHugeOrGarbageStillStart)
{
    QByteArray garbage(64 * 1024, '\0');
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char& c : garbage)
        c = char(rng.bounded(256));
    QByteArray huge;
    while (huge.size() < 10 * 1024 * 1024)
        huge += "NOISE LINE WITH NO MEANING=" + QByteArray::number(huge.size()) + "\r\n";
    // START\0TIME must not pass for START TIME, so 9 is expected, not 5. The last line has no line
    // end and still counts: left is 3.
    static const char withNul[] =
        "\xEF\xBB\xBF[SETTINGS]\r\nSTART\0TIME=5\r\nSTART TIME=9\r\nWINDOW LEFT=3";
    // CLOCK MODE comes after the long value, so mode 2 shows that reading got past it.
    const QByteArray longLine =
        "[SETTINGS]\r\nWAV FILE=" + QByteArray(1024 * 1024, 'w') + "\r\nCLOCK MODE=YES\r\n";
    struct Row
    {
        const char* what;
        QByteArray content;
        Expected expected;
    } const rows[] = {
        {"garbage", garbage, {}},
        {"10 MB, keys at the end",
         huge + "[SETTINGS]\r\nWINDOW TOP=12\r\nSTART TIME=7\r\n",
         {12, 367, 0, "7", ""}},
        {"a line of 1 MB", longLine, {280, 367, 2, "30", nullptr}},
        {"NUL bytes and a BOM", QByteArray(withNul, sizeof(withNul) - 1), {280, 3, 0, "9", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeProgram program([&](FakePlatform& p) { writeFile(p.settingsPath(), row.content); });
        // A null wav marks the row whose value is too long to be expected whole; it is checked
        // here instead, cut to its first 2047 characters.
        if (row.expected.wav) {
            expectStart(row.expected);
        } else {
            EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), row.expected.mode);
            EXPECT_EQ(Controls().SetWav->text(), QString(2047, QLatin1Char('w')));
        }
        TickTimer1();
    }
}

TEST(BadInput, SettingsFileThatIsAFifoOrADirectoryDoesNotBlock)
{
    for (bool fifo : {true, false}) {
        FakeProgram program([&](FakePlatform& p) {
            const QByteArray path = QFile::encodeName(p.settingsPath());
            // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
            ASSERT_EQ(fifo ? ::mkfifo(path.constData(), 0600) : ::mkdir(path.constData(), 0700), 0);
        });
        expectStart({});
    }
}

TEST(BadInput, WavFileThatIsNoPlayableFileNeverBlocks)
{
    FakeProgram program;
    const QString dir = program.platform.dir.path();
    const QString fifo = dir + QStringLiteral("/alarm.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreadable = dir + QStringLiteral("/locked.wav");
    writeFile(unreadable, "RIFF");
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);

    struct Row
    {
        QString name;
        const char* firstSound;
    } const rows[] = {
        {dir, "beep"}, // a directory is no file: the beep stands in
        {fifo, "play"},
        {unreadable, "play"},
    };
    for (const Row& row : rows) {
        // The rows share one program, so calls of the row before must go, or constFirst() would
        // return one of them.
        program.platform.sound.calls.clear();
        Controls().SetWav->setText(row.name);
        Controls().UseWavFile->setChecked(true);
        SetCount(program.parts.timer, 0);
        SetAlarmTicks(program.parts.timer, 0);
        TickTimer1();
        // The first sound may come from the tick or from this click; the check takes either.
        Controls().Test->click();
        // Fatal, because constFirst() on an empty list is undefined.
        ASSERT_FALSE(program.platform.sound.calls.isEmpty());
        EXPECT_TRUE(
            program.platform.sound.calls.constFirst().startsWith(QLatin1String(row.firstSound)))
            << qPrintable(row.name);
    }
}

} // namespace
