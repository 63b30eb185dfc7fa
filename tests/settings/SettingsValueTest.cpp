// SPDX-License-Identifier: MIT
#include "settings/EIniFileException.h"
#include "settings/Settings.h"

#include "IniTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

// Writes INI bytes to a temporary folder, reads them with ReadSettings and compares whole Settings
// values, then goes the other way through WriteSettings and compares the file's bytes. A field can
// be empty, which is different from holding an empty text: reading leaves it empty when there is
// no usable value, and writing then leaves its line alone. Each test has its own folder, so the
// file does not exist until the test or WriteSettings creates it.
class SettingsValueTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("vornic.INI")); }
    Settings read(const QByteArray& file)
    {
        writeBytes(path(), file);
        return ReadSettings(path());
    }
    QTemporaryDir dir;
};

// What a window as first laid out saves.
Settings laidOut()
{
    Settings s;
    s.WindowTop = 280;
    s.WindowLeft = 367;
    s.StartRunning = true;
    s.StartMinimized = false;
    s.CountDown = true;
    s.ClockMode = false;
    s.StartTime = QByteArray("30");
    s.UseWavFile = false;
    // An empty text, not an empty field: it is what makes the save write the line "WAV FILE=" with
    // nothing after it.
    s.WavFile = QByteArray();
    return s;
}

TEST_F(SettingsValueTest, MissingFileGivesEveryFieldEmpty)
{
    EXPECT_EQ(ReadSettings(path()), Settings());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(path()));
}

// The flags differ in what an unknown text means: START RUNNING and COUNT DOWN become true for
// "no" or "maybe", while CLOCK MODE becomes false for "yes", as case counts. The text ERROR reads
// as if the key were absent. Key names ignore case, and spaces around the equals sign are dropped.
TEST_F(SettingsValueTest, EachKeyReadsByItsOwnRule)
{
    struct Row
    {
        const char* line;
        Settings expected;
    };
    // Sets one field and leaves the others empty, so a row also fails if its line spills over into
    // another field.
    const auto with = [](auto member, auto value) {
        Settings s;
        s.*member = value;
        return s;
    };
    const Row rows[] = {
        {"WINDOW TOP=12", with(&Settings::WindowTop, 12)},
        {"WINDOW TOP=$FFFFFFFF", with(&Settings::WindowTop, -1)},
        {"WINDOW TOP=12px", Settings()},
        {"WINDOW LEFT=-40", with(&Settings::WindowLeft, -40)},
        {"START RUNNING=NO", with(&Settings::StartRunning, false)},
        {"START RUNNING=no", with(&Settings::StartRunning, true)},
        {"START RUNNING=", with(&Settings::StartRunning, true)},
        {"START RUNNING=ERROR", Settings()},
        {"START MINIMIZED=YES", with(&Settings::StartMinimized, true)},
        {"COUNT DOWN=NO", with(&Settings::CountDown, false)},
        {"COUNT DOWN=maybe", with(&Settings::CountDown, true)},
        {"CLOCK MODE=YES", with(&Settings::ClockMode, true)},
        {"CLOCK MODE=yes", with(&Settings::ClockMode, false)},
        {"CLOCK MODE=ERROR", Settings()},
        {"START TIME= 45", with(&Settings::StartTime, QByteArray("45"))},
        {"USE WAV FILE=NO", with(&Settings::UseWavFile, false)},
        {"WAV FILE=/tmp/a b.wav", with(&Settings::WavFile, QByteArray("/tmp/a b.wav"))},
        {"WAV FILE=", with(&Settings::WavFile, QByteArray())},
        {"WAV FILE=ERROR", Settings()},
        {"wav file = \xE9t\xE9.wav", with(&Settings::WavFile, QByteArray("\xE9t\xE9.wav"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(read(QByteArray("[SETTINGS]\r\n") + row.line + "\r\n"), row.expected);
    }
}

// StartTime keeps the text as read, and StartMinutes converts it on demand. "$10" is hexadecimal
// and gives 16, "30 min" gives nothing rather than 30, and 2147483648 is one above the largest
// qint32.
TEST_F(SettingsValueTest, StartMinutesOnlyFromAWholeNumber)
{
    struct Row
    {
        std::optional<QByteArray> text;
        std::optional<qint32> minutes;
    } const rows[] = {
        {std::nullopt, std::nullopt},
        {QByteArray(""), std::nullopt},
        {QByteArray("30"), 30},
        {QByteArray("-5"), -5},
        {QByteArray("$10"), 16},
        {QByteArray("30 min"), std::nullopt},
        {QByteArray("2147483648"), std::nullopt},
    };
    for (const Row& row : rows) {
        Settings s;
        s.StartTime = row.text;
        EXPECT_EQ(s.StartMinutes(), row.minutes) << row.text.value_or("(none)").constData();
    }
}

TEST_F(SettingsValueTest, FirstSaveWritesTheNineKeysInOrder)
{
    WriteSettings(path(), laidOut());
    EXPECT_EQ(readBytes(path()), FirstSave);
    EXPECT_EQ(ReadSettings(path()), laidOut());
}

TEST_F(SettingsValueTest, EmptyFieldsLeaveTheirLinesAsTheyAre)
{
    // COUNT DOWN and WAV FILE are empty in the value saved below, so their old lines stay, as do
    // the comment and the unknown key. The missing CLOCK MODE line is added at the end of the
    // section.
    writeBytes(path(), "; mine\r\n[SETTINGS]\r\nCOUNT DOWN=NO\r\nOTHER=1\r\nWAV FILE=x\r\n");
    Settings clock;
    clock.ClockMode = true; // Clock Mode saves no COUNT DOWN
    WriteSettings(path(), clock);
    EXPECT_EQ(readBytes(path()),
              QByteArray("; mine\r\n[SETTINGS]\r\nCOUNT DOWN=NO\r\nOTHER=1\r\nWAV FILE=x\r\n"
                         "CLOCK MODE=YES\r\n"));
    const Settings back = ReadSettings(path());
    EXPECT_EQ(back.CountDown, false);
    EXPECT_EQ(back.ClockMode, true);
}

TEST_F(SettingsValueTest, RoundTripKeepsEveryValueAndNameBytes)
{
    Settings s = laidOut();
    s.WindowTop = -3;
    s.WindowLeft = 2000;
    s.StartMinimized = true;
    s.CountDown = false;
    s.StartTime = QByteArray("9999");
    s.UseWavFile = true;
    // \xFF and \xFE occur in no valid UTF-8, so this name returns intact only if no step decodes
    // it.
    s.WavFile = QByteArray("/m\xFF\xFEnt/\xE9t\xE9 1.wav");
    WriteSettings(path(), s);
    EXPECT_EQ(ReadSettings(path()), s);
    // A second save of the same value leaves the file byte for byte.
    const QByteArray first = readBytes(path());
    WriteSettings(path(), s);
    EXPECT_EQ(readBytes(path()), first);
}

TEST_F(SettingsValueTest, UnwritableFileThrowsAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    writeBytes(path(), "[SETTINGS]\r\nSTART TIME=5\r\n");
    // The file stays readable, so its content can be compared afterwards. The folder stays
    // writable, so a rename could still replace the file; the save has to be refused because of
    // the file's own mode.
    QFile::setPermissions(path(), QFile::ReadOwner);
    EXPECT_THROW(WriteSettings(path(), laidOut()), EIniFileException);
    EXPECT_EQ(readBytes(path()), QByteArray("[SETTINGS]\r\nSTART TIME=5\r\n"));
}

} // namespace
