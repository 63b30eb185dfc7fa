// SPDX-License-Identifier: MIT
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/ProgramTest.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TTabSheet.h"

#include <QAccessible>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// What a screen reader is told about a control, read through the same
// interface the AT-SPI bridge reads.
QAccessibleInterface* accessibleOf(const char* objectName)
{
    auto* widget = Form1->findChild<QWidget*>(QString::fromLatin1(objectName));
    // A name that no widget carries gives null, which the table test below asserts on before it
    // reads anything.
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

struct AccessibleCase
{
    const char* objectName;
    const char* name;
    // Empty means the control must give no description at all; it does not skip the check.
    const char* description;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AccessibleCase. Without it a failing row is printed as raw bytes.
void PrintTo(const AccessibleCase& c, std::ostream* os)
{
    *os << c.objectName;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in a second testing::Test base
// beside the one ProgramTest already has.
class AccessibleNameTest : public ProgramTest, public ::testing::WithParamInterface<AccessibleCase>
{
};

// A hint is also the description; plain labels are named by their text.
const AccessibleCase accessibleCases[] = {
    {"TabSheet1", "Timer", ""},
    {"TabSheet2", "Set", ""},
    {"TabSheet4", "Alarm", ""},
    {"TabSheet3", "About", ""},
    {"Label1", "30:00", ""},
    {"Start", "Start", "Start Timer"},
    {"Stop", "Stop", "Stop Timer"},
    {"CloseBut", "Close", "Exit Program"},
    {"AlarmOn", "Alarm On", ""},
    {"StartRunning", "Start Running", ""},
    {"StartMinimized", "Start Minimized", ""},
    {"RadioGroup1", "Counting Mode", ""},
    {"Label2", "Minutes", ""},
    {"SetTime", "Minutes", ""},
    {"StartNew", "Start", "Start Timer"},
    {"Label3", "Wav File for Alarm:", ""},
    {"SetWav", "Wav File for Alarm", ""},
    {"Button1", "Browse", "Choose WAV File"},
    {"Test", "Test", "Play WAV"},
    {"UseWavFile", "Use Wav File", ""},
    {"ProgramTitle", "Vornic", ""},
    {"HelpBut", "Help", "Help"},
    {"Image2", "Vornic icon", ""},
    {"CopyrightLabel", "\u00A9 2026 Vornic Example Software", ""},
    {"email", "Send Mail to vornic@example.com", ""},
    {"RegMessageLab", "This program is just $5.00 (5 Dollars)", ""},
    {"Label4", "Pay by credit card or PayPal", ""},
    {"HomePage", "Home Page", "Go To Home Page"},
    {"SendMail", "Send Mail", "Send Mail"},
    {"RegisterBut", "Purchase by credit card or PayPal", "Just 5 Dollars"},
};

TEST_P(AccessibleNameTest, ControlTellsWhatItIsAndWhatItDoes)
{
    const AccessibleCase& c = GetParam();
    QAccessibleInterface* iface = accessibleOf(c.objectName);
    // Stops the row here, since the next two lines dereference the interface.
    ASSERT_NE(iface, nullptr) << c.objectName;
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(c.description));
}

// The object name becomes the end of the test's name, as in
// Controls/AccessibleNameTest.ControlTellsWhatItIsAndWhatItDoes/Label1. GoogleTest takes only
// letters, digits and underscores there and no duplicates, so a control can have one row only.
INSTANTIATE_TEST_SUITE_P(Controls, AccessibleNameTest, ::testing::ValuesIn(accessibleCases),
                         [](const auto& info) { return std::string(info.param.objectName); });

using AccessibilityTest = ProgramTest;

TEST_F(AccessibilityTest, DisplayAndVersionAreNamedByWhatTheyShowNow)
{
    // One tick takes the display from the 30:00 of the table to 29:59; a name fixed when the
    // window was built would still give the old time.
    tick();
    EXPECT_EQ(accessibleOf("Label1")->text(QAccessible::Name), QStringLiteral("29:59"));
    // Compared with the caption rather than a literal, so a new version number needs no change
    // here.
    EXPECT_EQ(accessibleOf("Version")->text(QAccessible::Name), Controls().Version->Caption());
}

TEST_F(AccessibilityTest, FieldsAreLabelledByTheLabelBesideThem)
{
    const struct
    {
        const char* field;
        const char* label;
    } cases[] = {{"SetTime", "Label2"}, {"SetWav", "Label3"}};
    for (const auto& c : cases) {
        QAccessibleInterface* label = accessibleOf(c.label);
        bool labelled = false;
        // Each relation pairs an interface with its kind. Comparing pointers works because Qt
        // caches one interface per object, so the label queried above and the one in the relation
        // are the same.
        for (const auto& relation : accessibleOf(c.field)->relations(QAccessible::Label))
            labelled = labelled || relation.first == label;
        EXPECT_TRUE(labelled) << c.field << " is not labelled by " << c.label;
    }
}

TEST_F(AccessibilityTest, PlainLabelsAndTheImageNeverTakeTheFocus)
{
    // The mail label and Purchase open what Send Mail and the payment link
    // open, which Tab reaches.
    for (const char* name : {"Label1", "Label2", "Label3", "ProgramTitle", "Version",
                             "CopyrightLabel", "email", "RegMessageLab", "Image2", "RegisterBut"}) {
        // The policy is what the widget does with focus; the state below is what a reader is told.
        // The two are checked apart because they can disagree.
        EXPECT_EQ(Form1->findChild<QWidget*>(QString::fromLatin1(name))->focusPolicy(), Qt::NoFocus)
            << name;
        EXPECT_FALSE(accessibleOf(name)->state().focusable) << name;
    }
}

// Tab reaches them, a click leaves the focus where it was, and a reader is
// told what they are.
TEST_F(AccessibilityTest, TheAboutPagesLinkControlsAreTabStopsWithTheirRoles)
{
    const struct
    {
        const char* name;
        QAccessible::Role role;
    } cases[] = {{"HelpBut", QAccessible::Button},
                 {"Label4", QAccessible::Link},
                 {"HomePage", QAccessible::Button},
                 {"SendMail", QAccessible::Button}};
    for (const auto& c : cases) {
        // Equality, not a test of the Tab bit: StrongFocus also contains that bit but would let a
        // click take the focus.
        EXPECT_EQ(Form1->findChild<QWidget*>(QString::fromLatin1(c.name))->focusPolicy(),
                  Qt::TabFocus)
            << c.name;
        EXPECT_TRUE(accessibleOf(c.name)->state().focusable) << c.name;
        EXPECT_EQ(accessibleOf(c.name)->role(), c.role) << c.name;
    }
}

// Screen readers take an object with the role of a window ("frame" on
// AT-SPI) for the window its controls are in, and stay silent on the controls
// of one that is not active.
TEST_F(AccessibilityTest, OnlyTheWindowIsAWindowAndItIsNamedByTheProgram)
{
    // A caption that differs from the program's name, here a clock time, shows that the accessible
    // name does not follow the title bar.
    Form1->setCaption(QStringLiteral("21:15:14"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Vornic"));
    for (const char* panel : {"Panel1", "Panel2", "Panel3", "Panel4"})
        EXPECT_EQ(accessibleOf(panel)->role(), QAccessible::Grouping) << panel;

    // The list serves as a stack: takeLast pops an interface and its children are pushed, so the
    // loop reaches the whole tree below the window and ends when nothing is left.
    QList<QAccessibleInterface*> todo{window};
    while (!todo.isEmpty()) {
        QAccessibleInterface* iface = todo.takeLast();
        // The top window is the one object allowed the Window role; the Border check further down
        // applies to it as well.
        if (iface != window) {
            EXPECT_NE(iface->role(), QAccessible::Window)
                << qPrintable(iface->object()->objectName());
        }
        EXPECT_NE(iface->role(), QAccessible::Border) << qPrintable(iface->object()->objectName());
        for (int i = 0; i < iface->childCount(); ++i)
            todo << iface->child(i);
    }
}

TEST_F(AccessibilityTest, TabsAreNamedWithoutTheirCaptionsBlanks)
{
    QAccessibleInterface* tabs =
        QAccessible::queryAccessibleInterface(Controls().PageControl1->tabBar());
    QStringList names;
    for (int i = 0; i < tabs->childCount(); ++i) {
        // Qt also counts the tab bar's scroll buttons among its children, so the role picks out
        // the tabs.
        if (tabs->child(i)->role() == QAccessible::PageTab)
            names << tabs->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Timer"), QStringLiteral("Set"),
                                  QStringLiteral("Alarm"), QStringLiteral("About")}));
    // The visible caption must keep its three leading blanks; only the accessible name goes
    // without them.
    EXPECT_EQ(Controls().PageControl1->tabText(1), QStringLiteral("   Set"));
}

// A reader speaks the line at the caret in the runs of its attributes; a
// field whose content has just been selected has the caret at its end.
TEST_F(AccessibilityTest, FieldsReadTheirWholeLineFromAnyOffset)
{
    Form1->show();
    Form1->activateWindow();
    // Activation is asynchronous, so the test waits for it before it relies on focus and
    // selection.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Controls().TabSheet2->Show();
    Controls().SetWav->setText(QStringLiteral("/usr/share/sounds/bell.wav"));
    for (const char* name : {"SetTime", "SetWav"}) {
        auto* field = Form1->findChild<QLineEdit*>(QString::fromLatin1(name));
        QAccessibleInterface* iface = accessibleOf(name);
        ASSERT_EQ(iface->role(), QAccessible::EditableText) << name;
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_NE(text, nullptr) << name;
        // The qualified call reads QLineEdit's own text, the string that the character count and
        // all offsets below are held against.
        const QString shown = field->QLineEdit::text();
        const int length = int(shown.size());
        EXPECT_EQ(text->characterCount(), length) << name;
        EXPECT_EQ(text->text(0, length), shown) << name;
        EXPECT_EQ(iface->text(QAccessible::Value), shown) << name;
        // First character, middle and the position after the last one, where the caret stands at
        // the end of the text. For the 26 characters of the sound path these are 0, 13 and 26.
        for (int offset : {0, length / 2, length}) {
            // Neither -1 is a valid answer, so a call that leaves the bounds unset fails the
            // checks.
            int start = -1, end = -1;
            EXPECT_EQ(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), shown)
                << name << " at " << offset;
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, length);
            // Only the bounds of the run matter here: it must span the whole text, or a reader
            // would speak the line in pieces.
            text->attributes(offset, &start, &end);
            EXPECT_EQ(start, 0) << name << " at " << offset;
            EXPECT_EQ(end, length) << name << " at " << offset;
        }
    }
    // The Set page selects the minutes for typing over.
    QAccessibleTextInterface* minutes = accessibleOf("SetTime")->textInterface();
    ASSERT_EQ(minutes->selectionCount(), 1);
    int start = -1, end = -1;
    minutes->selection(0, &start, &end);
    // Trimmed because the selection may take in blanks around the digits.
    EXPECT_EQ(minutes->text(start, end).trimmed(), QStringLiteral("30"));
}

} // namespace
