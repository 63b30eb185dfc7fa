#include "app/Unit1.h"
#include "tests/fakes/ProgramTest.h"
#include "widgets/TLabel.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// What a screen reader is told about a control, read through the same
// interface the AT-SPI bridge reads.
QAccessibleInterface* accessibleOf(const char* objectName)
{
    auto* widget = Form1->findChild<QWidget*>(QString::fromLatin1(objectName));
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

struct AccessibleCase
{
    const char* objectName;
    const char* name;
    const char* description;
};

void PrintTo(const AccessibleCase& c, std::ostream* os)
{
    *os << c.objectName;
}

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
    {"Label2", "MINUTES:", ""},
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
    ASSERT_NE(iface, nullptr) << c.objectName;
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(c.description));
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessibleNameTest, ::testing::ValuesIn(accessibleCases),
                         [](const auto& info) { return std::string(info.param.objectName); });

using AccessibilityTest = ProgramTest;

TEST_F(AccessibilityTest, DisplayAndVersionAreNamedByWhatTheyShowNow)
{
    tick();
    EXPECT_EQ(accessibleOf("Label1")->text(QAccessible::Name), QStringLiteral("29:59"));
    EXPECT_EQ(accessibleOf("Version")->text(QAccessible::Name), Form1->Version->Caption());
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
        for (const auto& relation : accessibleOf(c.field)->relations(QAccessible::Label))
            labelled = labelled || relation.first == label;
        EXPECT_TRUE(labelled) << c.field << " is not labelled by " << c.label;
    }
}

TEST_F(AccessibilityTest, LabelsImageAndSpeedButtonsNeverTakeTheFocus)
{
    for (const char* name :
         {"Label1", "Label2", "Label3", "ProgramTitle", "Version", "CopyrightLabel", "email",
          "RegMessageLab", "Label4", "Image2", "HelpBut", "HomePage", "SendMail", "RegisterBut"}) {
        EXPECT_EQ(Form1->findChild<QWidget*>(QString::fromLatin1(name))->focusPolicy(), Qt::NoFocus)
            << name;
        EXPECT_FALSE(accessibleOf(name)->state().focusable) << name;
    }
}

} // namespace
