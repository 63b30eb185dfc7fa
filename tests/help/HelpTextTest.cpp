// SPDX-License-Identifier: MIT
#include "app/LinkTargets.h"
#include "app/Unit2.h"
#include "tests/fakes/FakeWindowEvents.h"
#include "tests/help/NoLinks.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// What the help window shows, read where the user reads it.
QString shownText()
{
    // The form is handed both objects, so they are declared before it and destroyed after it.
    FakeWindowEvents windowSystem;
    NoLinks links;
    THelpForm form(windowSystem, links);
    // The text is put in when the window is first shown.
    form.show();
    return form.Memo1->toPlainText();
}

// The text's lines, split on "\n". The text ends with an empty line: its last
// line of text is ended by "\n" and nothing follows, which is line 76.
class HelpTextTest : public ::testing::Test
{
protected:
    // Must stay above lines, which is initialised from it: members are set up in the order they
    // are declared.
    QString text = shownText();
    QStringList lines = text.split(QLatin1Char('\n'));
};

TEST_F(HelpTextTest, SeventySixLinesEndingWithAnEmptyOne)
{
    ASSERT_FALSE(text.isEmpty());
    // split keeps empty parts, so 75 line ends give 76 lines.
    EXPECT_EQ(lines.size(), 76);
    EXPECT_TRUE(lines.last().isEmpty());
    // The line before the last has text, so the text ends in one "\n" and not two.
    EXPECT_FALSE(lines.at(lines.size() - 2).isEmpty());
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
}

TEST_F(HelpTextTest, HelpWindowHoldsEachLineAsABlock)
{
    FakeWindowEvents windowSystem;
    NoLinks links;
    THelpForm form(windowSystem, links);
    form.show();
    // One block for each line, so a block number is the line's index in lines.
    EXPECT_EQ(form.Memo1->document()->blockCount(), 76);
}

TEST_F(HelpTextTest, TitleBlock)
{
    // Fatal, because the checks below index up to 6.
    ASSERT_GE(lines.size(), 7);
    // A single space, not an empty line. Trailing spaces count in these comparisons, as in the
    // title below.
    EXPECT_EQ(lines.at(0), QStringLiteral(" "));
    EXPECT_EQ(lines.at(1), QStringLiteral("Vornic "));
    EXPECT_EQ(lines.at(2), QString());
    EXPECT_EQ(lines.at(3), QStringLiteral("A simple countdown timer"));
    EXPECT_EQ(lines.at(4), QString());
    EXPECT_TRUE(lines.at(5).contains(QStringLiteral("2026 Vornic Example Software")));
    EXPECT_EQ(lines.at(6), QString());
}

TEST_F(HelpTextTest, SectionsInOrderEachHeadingAloneBetweenEmptyLines)
{
    const QStringList headings = {
        QStringLiteral("What is this Vornic thing? "),
        QStringLiteral("Settings "),
        QStringLiteral("Install "),
        QStringLiteral("UnInstall "),
        QStringLiteral("Legal Stuff "),
        QStringLiteral("Revision History "),
        QStringLiteral("Purchase     "),
    };
    // Index 6 is the empty line that closes the title block, so the first heading has to come
    // after it.
    qsizetype previous = 6;
    for (const QString& heading : headings) {
        const qsizetype at = lines.indexOf(heading);
        // A missing heading gives -1, so this one check catches both a missing heading and one out
        // of order, before at is used as an index.
        ASSERT_GT(at, previous) << qPrintable(heading);
        EXPECT_EQ(lines.count(heading), 1) << qPrintable(heading);
        EXPECT_TRUE(lines.at(at - 1).isEmpty()) << qPrintable(heading);
        EXPECT_TRUE(lines.at(at + 1).isEmpty()) << qPrintable(heading);
        previous = at;
    }
    EXPECT_EQ(lines.indexOf(headings.first()), 7);
}

TEST_F(HelpTextTest, OneEmptyLineSeparatesBlocks)
{
    // Starts at 1 because each line is compared with the one before it. The message counts lines
    // from one.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines.at(i).isEmpty() && lines.at(i - 1).isEmpty()) << "line " << i + 1;
}

TEST_F(HelpTextTest, SettingsSampleIsTheFileTheFirstCloseWrites)
{
    const QStringList sample = {
        QStringLiteral("[SETTINGS]"),         QStringLiteral("WINDOW TOP=280"),
        QStringLiteral("WINDOW LEFT=367"),    QStringLiteral("START RUNNING=YES"),
        QStringLiteral("START MINIMIZED=NO"), QStringLiteral("COUNT DOWN=YES"),
        QStringLiteral("CLOCK MODE=NO"),      QStringLiteral("START TIME=30"),
        QStringLiteral("USE WAV FILE=NO"),    QStringLiteral("WAV FILE="),
    };
    const qsizetype at = lines.indexOf(sample.first());
    ASSERT_GT(at, lines.indexOf(QStringLiteral("Settings ")));
    // Ten lines compared as one run, so a line added, dropped or moved within the sample fails.
    EXPECT_EQ(lines.mid(at, sample.size()), sample);
    EXPECT_TRUE(lines.at(at - 1).isEmpty());
    EXPECT_TRUE(lines.at(at + sample.size()).isEmpty());
}

TEST_F(HelpTextTest, RevisionHistoryIsFourVersionsEndingWithTheHelpRelease)
{
    const qsizetype heading = lines.indexOf(QStringLiteral("Revision History "));
    ASSERT_GT(heading, 0);
    // Skips the heading and the empty line under it: the versions are at heading + 2 to heading +
    // 5, and heading + 6 must be empty again.
    const QStringList revisions = lines.mid(heading + 2, 4);
    ASSERT_EQ(revisions.size(), 4);
    const QRegularExpression form(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+ .*\\d{4}.* \\S"));
    for (const QString& line : revisions)
        EXPECT_TRUE(form.match(line).hasMatch()) << qPrintable(line);
    EXPECT_TRUE(revisions.last().startsWith(QStringLiteral("1.0.1.0 ")));
    EXPECT_TRUE(lines.at(heading + 6).isEmpty());
}

TEST_F(HelpTextTest, ContactDetailsAreTheLinksOnes)
{
    const qsizetype purchase = lines.indexOf(QStringLiteral("Purchase     "));
    // From the Purchase heading to the end of the text, so an address given only in an earlier
    // section does not count.
    const QString section = lines.mid(purchase).join(QLatin1Char('\n'));
    // Compared with the constants in LinkTargets, so the text has to change along with them.
    EXPECT_TRUE(section.contains(QString::fromLatin1(LinkTargets::MailAddress)));
    EXPECT_TRUE(section.contains(QString::fromLatin1(LinkTargets::HomePage)));
    EXPECT_TRUE(section.contains(QStringLiteral("5.00 US dollars")));
}

TEST_F(HelpTextTest, SpeaksOfThisPlatformOnly)
{
    for (const char* word : {"Windows", "Control Panel", "registry", "Start menu", ".exe",
                             "setup program", "floppy"}) {
        // Case is ignored, so an ordinary "windows" in the text fails too. The sample's "WINDOW
        // TOP=280" passes, having no S after WINDOW.
        EXPECT_FALSE(text.contains(QString::fromLatin1(word), Qt::CaseInsensitive)) << word;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("vornic.INI")));
    EXPECT_TRUE(text.contains(QStringLiteral("/usr/share/sounds")));
}

} // namespace
