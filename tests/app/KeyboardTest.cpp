// SPDX-License-Identifier: MIT
// The main window driven from the keyboard: real key events to the control
// that has the focus, in a shown and active window.

#include "app/LinkTargets.h"
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/ProgramTest.h"
#include "tests/fakes/TimerStates.h"
#include "widgets/TPageControl.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Controls by component name; the tabs go by their page control's name and
// the radio buttons, which have none, as "RadioGroup1.<item index>".
QString nameOf(const QWidget* w)
{
    // A readable text instead of a null pointer, so a comparison that fails because nothing has
    // the focus says so.
    if (!w)
        return QStringLiteral("(no focus)");
    // The focus of the tabs sits on the page control's tab bar, not on the page control itself.
    if (w == Controls().PageControl1->tabBar())
        return QStringLiteral("PageControl1");
    for (int i = 0; i < 3; ++i) {
        if (w == Controls().RadioGroup1->Button(i))
            return QStringLiteral("RadioGroup1.%1").arg(i);
    }
    return w->objectName();
}

// The reverse of nameOf(), so a name can both set the focus and be compared with it. The prefix
// "RadioGroup1." is 12 characters long, so mid(12) leaves the item index: "RadioGroup1.2" gives
// button 2.
QWidget* control(const QString& name)
{
    if (name == QLatin1String("PageControl1"))
        return Controls().PageControl1->tabBar();
    if (name.startsWith(QLatin1String("RadioGroup1.")))
        return Controls().RadioGroup1->Button(name.mid(12).toInt());
    return Form1->findChild<QWidget*>(name);
}

// The modifiers default to none, so a plain key can be written as {Qt::Key_Tab} or {row.key}.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// As X11 delivers them.
const Key Tab{Qt::Key_Tab};
// Shift turns Tab into a key of its own, Key_Backtab, with the Shift modifier still set;
// Ctrl+Shift+Tab below follows the same rule.
const Key ShiftTab{Qt::Key_Backtab, Qt::ShiftModifier};
const Key CtrlTab{Qt::Key_Tab, Qt::ControlModifier};
const Key CtrlShiftTab{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier};
const Key CtrlPageDown{Qt::Key_PageDown, Qt::ControlModifier};
const Key CtrlPageUp{Qt::Key_PageUp, Qt::ControlModifier};
// The keypad's, with Num Lock off.
const Key CtrlKeypadPageDown{Qt::Key_PageDown, Qt::ControlModifier | Qt::KeypadModifier};
const Key CtrlKeypadPageUp{Qt::Key_PageUp, Qt::ControlModifier | Qt::KeypadModifier};
const Key Space{Qt::Key_Space};
const Key Return{Qt::Key_Return};

// Qt reports no focus widget while none of the program's windows is active, so this gives "(no
// focus)" then, even if the form remembers a control.
QString focused()
{
    return nameOf(QApplication::focusWidget());
}

// Typed as the user types: to whichever control has the focus.
void press(const Key& k)
{
    QWidget* target = QApplication::focusWidget();
    // Without a focus widget the key goes to the form, as QTest needs some widget to send it to.
    QTest::keyClick(target ? target : Form1, k.key, k.modifiers);
}

// Uses each character's code as its key code, which holds for digits and capital letters: "3" is
// 0x33 and so is Qt::Key_3. Small letters have the key codes of their capitals and would not
// match. The focus is looked up again for each character, since a key may move it.
void type(const QString& text)
{
    for (const QChar c : text)
        press({Qt::Key(c.unicode())});
}

void focus(const QString& name)
{
    // A line edit selects its text when Tab brings the focus, but not for this reason, so the call
    // leaves the selection alone.
    control(name)->setFocus(Qt::OtherFocusReason);
}

// As the user picks its tab.
void pickPage(TTabSheet* page)
{
    // Turning to the Set page runs its show handler, which moves the focus to SetTime. Tests that
    // want another control there call focus() after this, not before.
    Controls().PageControl1->setCurrentWidget(page);
}

// The tick that counts to zero runs the alarm's first step.
void alarm(TimerModel& timer)
{
    // From 1 the single tick reaches zero. TickTimer1() is called directly because showActive()
    // has stopped the real timer.
    SetCount(timer, 1);
    TickTimer1();
}

// Shown and active, so that focus changes really happen. Ticks come only
// from the test, not from waiting for the window.
void showActive()
{
    // Stopped before the waiting below, which runs the event loop. Only the Qt timer stops: the
    // model still says it is running, and a test further down relies on that.
    Controls().Timer1->stop();
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
}

class KeyboardTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A failed ASSERT inside showActive() only returns from showActive(). The wrapper makes it
        // end the set-up too, so no test body runs in a window that is not active.
        ASSERT_NO_FATAL_FAILURE(showActive());
    }
};

// ---------------------------------------------------------------------------
// Tab order on every page, both ways, the tabs included.

struct PageOrder
{
    const char* page;
    // Names as nameOf() gives them. The first is the tabs, where the full rounds begin and end.
    std::vector<const char*> order; // from the tabs, as Tab runs
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PageOrder& p, std::ostream* os)
{
    *os << p.page;
}

// The parameter comes in here and not in KeyboardTest, so that plain TEST_F tests can use the same
// fixture.
class TabOrderTest : public KeyboardTest, public ::testing::WithParamInterface<PageOrder>
{
};

TEST_P(TabOrderTest, TabRunsTheLaidOutOrderRoundAndShiftTabTheExactReverse)
{
    const PageOrder& p = GetParam();
    pickPage(Form1->findChild<TTabSheet*>(QString::fromLatin1(p.page)));
    const int n = int(p.order.size());
    // Wraps in both directions. In C++ the remainder keeps the sign, so with n = 4 an index of -1
    // gives -1, then 3 after adding n, the last control; an index of 4 gives 0, the tabs again.
    auto at = [&](int i) { return QString::fromLatin1(p.order[((i % n) + n) % n]); };

    // Single steps from every control.
    for (int i = 0; i < n; ++i) {
        // The focus is placed anew for each key, so one wrong step does not upset the checks that
        // follow.
        for (const Key& k : {Tab, ShiftTab}) {
            focus(at(i));
            // A control that did not take the focus would make the step from it meaningless, so
            // the test stops here.
            ASSERT_EQ(focused(), at(i));
            press(k);
            EXPECT_EQ(focused(), at(k.key == Qt::Key_Tab ? i + 1 : i - 1))
                << "from " << at(i).toStdString() << (k.key == Qt::Key_Tab ? " Tab" : " Shift+Tab");
        }
    }
    // Once round each way without help, from the tabs.
    focus(at(0));
    // Here each Tab goes on from where the last one landed. Step n is at(n), which is at(0): the
    // round has to close on the tabs.
    for (int i = 1; i <= n; ++i) {
        press(Tab);
        EXPECT_EQ(focused(), at(i)) << "Tab number " << i;
    }
    // Goes on from the tabs, where the first round ended. Step 1 is at(-1), the page's last
    // control, and step n is the tabs again.
    for (int i = 1; i <= n; ++i) {
        press(ShiftTab);
        EXPECT_EQ(focused(), at(-i)) << "Shift+Tab number " << i;
    }
}

// The radio group is a single stop, listed as its item 0 because that one is selected at the
// start. The lambda turns the page name into the test's name, so it has to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    EveryPage, TabOrderTest,
    ::testing::Values(
        PageOrder{"TabSheet1", {"PageControl1", "Start", "Stop", "CloseBut"}},
        PageOrder{"TabSheet2",
                  {"PageControl1", "AlarmOn", "StartRunning", "StartMinimized", "RadioGroup1.0",
                   "SetTime", "StartNew"}},
        PageOrder{"TabSheet4", {"PageControl1", "SetWav", "Button1", "Test", "UseWavFile"}},
        // The link controls in reading order; the other labels,
        // the image, the mail label and Purchase take no focus.
        PageOrder{"TabSheet3", {"PageControl1", "HelpBut", "Label4", "HomePage", "SendMail"}}),
    [](const auto& info) { return std::string(info.param.page); });

// ---------------------------------------------------------------------------
// The radio group: one stop, on the selected item; arrows move the selection.

struct Selection
{
    const char* name;
    // Brings the selection about; it runs with the Set page already in front, as focus and clicks
    // need.
    std::function<void()> make;
    // The item index that must be selected once make has run.
    int selected;
};

void PrintTo(const Selection& s, std::ostream* os)
{
    *os << s.name;
}

class RadioGroupTabTest : public KeyboardTest, public ::testing::WithParamInterface<Selection>
{
};

// Comes into the group from both sides: by Tab from StartMinimized, the stop before it, and by
// Shift+Tab from SetTime, the stop after it.
TEST_P(RadioGroupTabTest, TabIntoTheGroupLandsOnTheSelectedItemSoSpaceChangesNothing)
{
    const Selection& s = GetParam();
    pickPage(Controls().TabSheet2);
    s.make();
    // Checks that the case did produce its selection before the way into the group is tested.
    ASSERT_EQ(Controls().RadioGroup1->ItemIndex(), s.selected);
    const QString item = QStringLiteral("RadioGroup1.%1").arg(s.selected);

    focus(QStringLiteral("StartMinimized"));
    press(Tab);
    EXPECT_EQ(focused(), item) << "Tab";
    // Space checks the radio button that has the focus. On the selected item nothing changes; on
    // another one the user would lose the selection just by passing through.
    press(Space);
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), s.selected);

    focus(QStringLiteral("SetTime"));
    press(ShiftTab);
    EXPECT_EQ(focused(), item) << "Shift+Tab";
    press(Space);
    EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), s.selected);
}

INSTANTIATE_TEST_SUITE_P(
    HoweverSelected, RadioGroupTabTest,
    ::testing::Values(
        Selection{"AsLaidOut", [] {}, 0},
        Selection{"ByTheProgram", [] { Controls().RadioGroup1->setItemIndex(2); }, 2},
        Selection{"ByAClick",
                  [] { QTest::mouseClick(Controls().RadioGroup1->Button(1), Qt::LeftButton); }, 1},
        Selection{"ByArrowKeys",
                  [] {
                      // Two steps down from item 0 reach item 2. The focus widget is asked for
                      // again before the second key, because the first arrow moves the focus to
                      // item 1.
                      focus(QStringLiteral("RadioGroup1.0"));
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                  },
                  2},
        // Qt keeps the stop on the item that last had the focus.
        Selection{"ByTheProgramAfterTheUsersPick",
                  [] {
                      // The user's arrow leaves the focus last on item 1, then the program selects
                      // item 0 while the focus is elsewhere. Tab must follow the selection to 0
                      // and not return to 1.
                      focus(QStringLiteral("RadioGroup1.0"));
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                      focus(QStringLiteral("SetTime"));
                      Controls().RadioGroup1->setItemIndex(0);
                  },
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, WithNothingSelectedTabReachesTheGroupAtItsFirstItem)
{
    pickPage(Controls().TabSheet2);
    // An index of -1 leaves no item selected, so there is no selected item to land on.
    Controls().RadioGroup1->setItemIndex(-1);
    focus(QStringLiteral("StartMinimized"));
    press(Tab);
    EXPECT_EQ(focused(), QStringLiteral("RadioGroup1.0"));
    // The second Tab must leave the group: even with nothing selected its items are one stop, not
    // three.
    press(Tab);
    EXPECT_EQ(focused(), QStringLiteral("SetTime"));
}

TEST_F(KeyboardTest, ArrowKeysSelectTheNeighbourWrappingRound)
{
    // Down and Right go one item on, Up and Left one back, modulo 3: from 2 Down gives 0, and from
    // 0 Up gives 2.
    const struct
    {
        int from;
        Qt::Key key;
        int to;
    } rows[] = {
        {0, Qt::Key_Down, 1}, {1, Qt::Key_Down, 2}, {2, Qt::Key_Down, 0},  {0, Qt::Key_Up, 2},
        {2, Qt::Key_Up, 1},   {1, Qt::Key_Up, 0},   {0, Qt::Key_Right, 1}, {0, Qt::Key_Left, 2},
    };
    pickPage(Controls().TabSheet2);
    for (const auto& row : rows) {
        Controls().RadioGroup1->setItemIndex(row.from);
        // The arrows work from the item with the focus, so focus and selection must start on the
        // same one.
        focus(QStringLiteral("RadioGroup1.%1").arg(row.from));
        press({row.key});
        const QString what = QStringLiteral("from %1 key %2").arg(row.from).arg(int(row.key));
        EXPECT_EQ(Controls().RadioGroup1->ItemIndex(), row.to) << what.toStdString();
        // The focus has to move along with the selection, or the next arrow would start from the
        // old item.
        EXPECT_EQ(focused(), QStringLiteral("RadioGroup1.%1").arg(row.to)) << what.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Focus when the program brings a page to the front.

struct PageToFront
{
    const char* name;
    // Given the count Form1 works on.
    std::function<void(TimerModel&)> steps;
    // The control that must have the focus after the steps, by the names of nameOf().
    const char* focus;
};

void PrintTo(const PageToFront& p, std::ostream* os)
{
    *os << p.name;
}

class PageToFrontTest : public KeyboardTest, public ::testing::WithParamInterface<PageToFront>
{
};

TEST_P(PageToFrontTest, FocusGoesToTheFirstControlOfTheNewPageUnlessAlreadyOnIt)
{
    // The table's lambdas are built outside any fixture and capture nothing, so the timer is
    // handed to them here.
    GetParam().steps(timer());
    EXPECT_EQ(focused(), QString::fromLatin1(GetParam().focus));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageToFrontTest,
    ::testing::Values(PageToFront{"EnterInTheMinutesField",
                                  [](TimerModel&) {
                                      // The page's show handler has put the focus into SetTime, so
                                      // the digit and Return go there. The start then brings the
                                      // Timer page to the front.
                                      pickPage(Controls().TabSheet2);
                                      type(QStringLiteral("3"));
                                      press(Return);
                                  },
                                  "Start"},
                      PageToFront{"SpaceOnTheSetPagesStart",
                                  [](TimerModel&) {
                                      pickPage(Controls().TabSheet2);
                                      focus(QStringLiteral("StartNew"));
                                      press(Space);
                                  },
                                  "Start"},
                      // Qt alone would give the focus back to Close.
                      PageToFront{"StartAfterCloseHadTheFocus",
                                  [](TimerModel&) {
                                      // Makes Close the control that the Timer page remembers as
                                      // its last one before the page is left.
                                      focus(QStringLiteral("CloseBut"));
                                      press(CtrlTab);
                                      type(QStringLiteral("3"));
                                      press(Return);
                                  },
                                  "Start"},
                      PageToFront{"AlarmFromTheAlarmPage",
                                  [](TimerModel& timer) {
                                      pickPage(Controls().TabSheet4);
                                      focus(QStringLiteral("Test"));
                                      alarm(timer);
                                  },
                                  "Start"},
                      PageToFront{"AlarmWhileTheSetPagesTabsHaveTheFocus",
                                  [](TimerModel& timer) {
                                      pickPage(Controls().TabSheet2);
                                      // The tabs belong to no single page and stay visible when it
                                      // changes, so the focus could simply remain on them; it
                                      // still has to go to Start.
                                      focus(QStringLiteral("PageControl1"));
                                      alarm(timer);
                                  },
                                  "Start"},
                      PageToFront{"AlarmWithTheTimerPageInFrontLeavesTheFocus",
                                  [](TimerModel& timer) {
                                      // The page does not change here, so the alarm must not pull
                                      // the focus away from where the user has it.
                                      focus(QStringLiteral("Stop"));
                                      alarm(timer);
                                  },
                                  "Stop"},
                      // Picking a tab keeps Qt's way: the page's last focused control.
                      PageToFront{"UserPickingTheTimerPageAgain",
                                  [](TimerModel&) {
                                      // The same way out as above, but the return is by the user's
                                      // key and not by the program, so Close gets the focus back.
                                      focus(QStringLiteral("CloseBut"));
                                      press(CtrlTab);
                                      press(CtrlShiftTab);
                                  },
                                  "CloseBut"},
                      PageToFront{"UserPickingTheSetPage",
                                  [](TimerModel&) {
                                      // SetTime comes from the page's show handler, not from a
                                      // remembered control.
                                      focus(QStringLiteral("CloseBut"));
                                      press(CtrlTab);
                                  },
                                  "SetTime"}),
    [](const auto& info) { return std::string(info.param.name); });

// The count is lost to one key press if Space reaches Close.
TEST_F(KeyboardTest, SpaceAfterAStartFromTheSetPagePressesStartNotClose)
{
    focus(QStringLiteral("PageControl1"));
    // The tab order of the Timer page is Start, Stop, CloseBut, so the third Tab from the tabs
    // reaches Close.
    for (int i = 0; i < 3; ++i)
        press(Tab);
    ASSERT_EQ(focused(), QStringLiteral("CloseBut"));
    press(CtrlTab);
    ASSERT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet2);
    ASSERT_EQ(focused(), QStringLiteral("SetTime"));
    type(QStringLiteral("3"));
    press(Return);
    EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet1);
    // Three minutes times 60. It also shows that the typed 3 replaced the field's text and was not
    // added to it.
    EXPECT_EQ(Form1->timer().CountSeconds(), 180);

    SetRunning(timer(), false); // so that the press shows
    // Goes to whatever has the focus now: on Start it sets the timer running again, on Close it
    // would hide the window.
    press(Space);
    EXPECT_TRUE(Form1->timer().Running());
    EXPECT_TRUE(Form1->isVisible());
    // Closing writes the settings file, so its absence shows that the handler did not run.
    EXPECT_FALSE(QFile::exists(fakes().settingsPath())) << "the close handler ran";
}

// ---------------------------------------------------------------------------
// Ctrl+PageDown and Ctrl+PageUp turn the pages as Ctrl+Tab and Ctrl+Shift+Tab.

struct PageTurn
{
    const char* from;
    const char* control; // has the focus when the key comes
    Key key;
    Key tabKey; // the Ctrl+Tab it stands for
    const char* to;
};

// Where the page and the focus are after the key, in a window just started.
struct AfterKey
{
    QString page;
    QString focus;
    // Compares both page and focus, so one EXPECT_EQ covers the whole outcome of a key.
    bool operator==(const AfterKey&) const = default;
};

void PrintTo(const AfterKey& a, std::ostream* os)
{
    *os << a.page.toStdString() << " with the focus on " << a.focus.toStdString();
}

TEST_F(KeyboardTest, CtrlPageDownAndUpTurnThePagesRoundExactlyAsCtrlTabDoes)
{
    // Timer, Set, Alarm, About, left to right.
    const PageTurn rows[] = {
        {"TabSheet1", "CloseBut", CtrlPageDown, CtrlTab, "TabSheet2"},
        {"TabSheet1", "CloseBut", CtrlPageUp, CtrlShiftTab, "TabSheet3"},
        {"TabSheet1", "Start", CtrlKeypadPageDown, CtrlTab, "TabSheet2"},
        {"TabSheet1", "PageControl1", CtrlKeypadPageUp, CtrlShiftTab, "TabSheet3"},
        {"TabSheet2", "SetTime", CtrlPageDown, CtrlTab, "TabSheet4"},
        {"TabSheet2", "SetTime", CtrlPageUp, CtrlShiftTab, "TabSheet1"},
        {"TabSheet2", "RadioGroup1.0", CtrlPageDown, CtrlTab, "TabSheet4"},
        {"TabSheet2", "AlarmOn", CtrlPageUp, CtrlShiftTab, "TabSheet1"},
        {"TabSheet4", "SetWav", CtrlPageDown, CtrlTab, "TabSheet3"},
        {"TabSheet4", "SetWav", CtrlPageUp, CtrlShiftTab, "TabSheet2"},
        {"TabSheet4", "UseWavFile", CtrlPageUp, CtrlShiftTab, "TabSheet2"},
        {"TabSheet3", "PageControl1", CtrlPageDown, CtrlTab, "TabSheet1"},
        {"TabSheet3", "PageControl1", CtrlPageUp, CtrlShiftTab, "TabSheet4"},
    };
    // Runs one key in a program of its own and returns where it led. Starting afresh matters
    // because a page remembers its last focused control, so a second key in the same window could
    // end elsewhere than the first.
    const auto after = [this](const char* page, const char* control, const Key& key) {
        // The old program has to be gone before the new one is built. Assigning alone would build
        // the new one first, and two would exist for a moment.
        program.reset();
        program = std::make_unique<FakeProgram>();
        // The lambda returns a value, so no ASSERT can stand in it; a failure inside showActive()
        // is still recorded.
        showActive();
        pickPage(Form1->findChild<TTabSheet*>(QString::fromLatin1(page)));
        // After pickPage(), since turning to a page may move the focus itself.
        focus(QString::fromLatin1(control));
        press(key);
        const TTabSheet* active = Controls().PageControl1->ActivePage();
        // Without an active page the name is empty, which fails the comparison instead of reading
        // through a null pointer.
        return AfterKey{active ? active->objectName() : QString(), focused()};
    };
    for (const PageTurn& row : rows) {
        const std::string what = std::string(row.from) + " " + row.control + " key " +
                                 std::to_string(int(row.key.key)) + " to " + row.to;
        const AfterKey byTab = after(row.from, row.control, row.tabKey);
        const AfterKey byPage = after(row.from, row.control, row.key);
        // Checked against the table as well as against the Ctrl+Tab run, so that both keys going
        // wrong in the same way does not pass.
        EXPECT_EQ(byPage.page, QString::fromLatin1(row.to)) << what;
        EXPECT_EQ(byPage, byTab) << what;
    }
}

TEST_F(KeyboardTest, CtrlPageDownOntoTheSetPageRunsItsShowHandler)
{
    focus(QStringLiteral("CloseBut"));
    press(CtrlPageDown);
    ASSERT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet2);
    // The field's content selected, so what is typed replaces it.
    EXPECT_EQ(focused(), QStringLiteral("SetTime"));
    type(QStringLiteral("3"));
    press(Return);
    // 180 comes out only if the 3 replaced the old text of the field, which needs the show handler
    // to have selected it.
    EXPECT_EQ(Form1->timer().CountSeconds(), 180);
    EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet1);
}

TEST_F(KeyboardTest, PageKeysWithOtherModifiersTurnNoPageAndTheFieldsKeepTheirText)
{
    const auto& c = Controls();
    // The page keys alone, with Alt, and with Ctrl plus one more modifier. Only Ctrl by itself,
    // with or without the keypad flag, may turn a page.
    const Key keys[] = {
        {Qt::Key_PageDown},
        {Qt::Key_PageUp},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::MetaModifier},
        {Qt::Key_PageDown, Qt::AltModifier},
    };
    const struct
    {
        TTabSheet* page;
        const char* control;
    } places[] = {{c.TabSheet2, "SetTime"}, {c.TabSheet4, "SetWav"}, {c.TabSheet1, "Stop"}};
    // A known text, so that any change made by the keys shows at the end.
    c.SetWav->setText(QStringLiteral("/tmp/ring.wav"));
    const QString minutes = c.SetTime->text();
    const qint32 count = Form1->timer().CountSeconds();
    for (const auto& place : places) {
        for (const Key& k : keys) {
            // Page and focus are set again for every key, so a page turned by mistake fails for
            // that key only.
            pickPage(place.page);
            focus(QString::fromLatin1(place.control));
            press(k);
            const std::string what = std::string(place.control) + " key " +
                                     std::to_string(int(k.key)) + " modifiers " +
                                     std::to_string(int(k.modifiers));
            EXPECT_EQ(c.PageControl1->ActivePage(), place.page) << what;
            EXPECT_EQ(focused(), QString::fromLatin1(place.control)) << what;
        }
    }
    // Nor do the ones that turn pages reach the fields or the timer.
    for (const Key& k : {CtrlPageDown, CtrlPageUp}) {
        // These keys do turn the page, so it is not checked here; only the field texts and the
        // timer are compared below.
        for (const auto& place : places) {
            pickPage(place.page);
            focus(QString::fromLatin1(place.control));
            press(k);
        }
    }
    EXPECT_EQ(c.SetTime->text(), minutes);
    EXPECT_EQ(c.SetWav->text(), QStringLiteral("/tmp/ring.wav"));
    // The real timer is stopped, so the count can differ only if a key reached it.
    EXPECT_EQ(Form1->timer().CountSeconds(), count);
    // One of the places is the Stop button, so a key that pressed it would show here.
    EXPECT_TRUE(Form1->timer().Running());
}

// ---------------------------------------------------------------------------
// Enter presses the focused push button as Space does; nothing else changes.

TEST_F(KeyboardTest, EnterAndKeypadEnterPressTheFocusedPushButtonOnce)
{
    // Close comes last, as it hides the window; the loop shows the form again before every key.
    const struct
    {
        TTabSheet* page;
        const char* button;
    } rows[] = {
        {Controls().TabSheet1, "Start"},    {Controls().TabSheet1, "Stop"},
        {Controls().TabSheet2, "StartNew"}, {Controls().TabSheet4, "Button1"},
        {Controls().TabSheet4, "Test"},     {Controls().TabSheet1, "CloseBut"},
    };
    // The keypad's Enter is a key of its own, Key_Enter, and carries the keypad modifier.
    const Key keypadEnter{Qt::Key_Enter, Qt::KeypadModifier};
    for (const auto& row : rows) {
        for (const Key& k : {Space, Return, keypadEnter}) {
            ASSERT_NO_FATAL_FAILURE(showActive());
            // Starting from the Set page turns to the Timer page, so the button's page is brought
            // back for each key.
            pickPage(row.page);
            auto* button = Form1->findChild<QPushButton*>(QString::fromLatin1(row.button));
            focus(QString::fromLatin1(row.button));
            ASSERT_EQ(focused(), QString::fromLatin1(row.button));
            int clicks = 0;
            const auto counting =
                QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
            press(k);
            // The lambda counts into a variable of this round, which ends here while the button
            // lives on.
            QObject::disconnect(counting);
            // Exactly one: zero means the key was ignored, two that it was handled twice.
            EXPECT_EQ(clicks, 1) << row.button << " key " << int(k.key);
        }
    }
}

TEST_F(KeyboardTest, EnterElsewhereOrWithModifiersPressesNoButton)
{
    int clicks = 0;
    // All push buttons of the form count into one variable, so the test also notices a key that
    // presses a button other than the focused one.
    for (QPushButton* b : Form1->findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    const struct
    {
        TTabSheet* page;
        const char* control;
        Key key;
    } rows[] = {
        {Controls().TabSheet1, "PageControl1", Return},
        {Controls().TabSheet2, "AlarmOn", Return},
        {Controls().TabSheet2, "RadioGroup1.0", Return},
        {Controls().TabSheet4, "SetWav", Return},
        {Controls().TabSheet4, "UseWavFile", Return},
        {Controls().TabSheet1, "Stop", {Qt::Key_Return, Qt::ControlModifier}},
        {Controls().TabSheet1, "Stop", {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier}},
    };
    for (const auto& row : rows) {
        pickPage(row.page);
        focus(QString::fromLatin1(row.control));
        // Return must not toggle a check box either, so the state is compared before and after the
        // key.
        const bool checked = Controls().AlarmOn->isChecked();
        press(row.key);
        // The counter is not set back between rows, so after one wrong press the later rows fail
        // as well; the first row named is the one to look at.
        EXPECT_EQ(clicks, 0) << row.control;
        EXPECT_EQ(Controls().AlarmOn->isChecked(), checked) << row.control;
        EXPECT_EQ(focused(), QString::fromLatin1(row.control));
    }
}

TEST_F(KeyboardTest, InAnInactiveWindowTheFirstControlGetsTheFocusOnActivation)
{
    // Close had the Timer page's focus last.
    focus(QStringLiteral("CloseBut"));
    press(CtrlTab);
    ASSERT_EQ(focused(), QStringLiteral("SetTime"));
    // A second window takes the activation away from the form, as when the user works elsewhere
    // while the alarm goes off.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    alarm(timer());
    EXPECT_EQ(Controls().PageControl1->ActivePage(), Controls().TabSheet1);
    // The form's own focusWidget() is the control that will get the focus once the form is active,
    // so it is already Start. hasFocus() below stays false until then.
    EXPECT_EQ(nameOf(Form1->focusWidget()), QStringLiteral("Start"));
    EXPECT_FALSE(Controls().Start->hasFocus());

    // Activating the form hands the real focus to the control it has remembered.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(focused(), QStringLiteral("Start"));
}

TEST_F(KeyboardTest, AtStartTheFrontPagesFirstControlHasTheFocus)
{
    const struct
    {
        // Lines put below the [SETTINGS] heading before the program starts; an empty text leaves
        // the defaults.
        const char* settings;
        const char* focus;
    } rows[] = {
        {"", "Start"},
        // The Set page's show handler puts the focus into the minutes field.
        {"START RUNNING=NO\r\n", "SetTime"},
    };
    for (const auto& row : rows) {
        // As above, the old program must be gone before the next is built.
        program.reset();
        // The function is given the fake platform so that the settings file can be written before
        // the program reads it at its start.
        program = std::make_unique<FakeProgram>([&](FakePlatform& p) {
            QFile f(p.settingsPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[SETTINGS]\r\n") + row.settings);
        });
        ASSERT_NO_FATAL_FAILURE(showActive());
        EXPECT_EQ(focused(), QString::fromLatin1(row.focus)) << row.settings;
    }
}

// ---------------------------------------------------------------------------
// The About page's link controls: Enter and Space do what a click does, and
// the focus stays on the control.

struct AboutStop
{
    // The component name, used both to set the focus and to name the test.
    const char* name;
    const char* opens; // the link it opens; none for Help
};

void PrintTo(const AboutStop& s, std::ostream* os)
{
    *os << s.name;
}

class AboutKeysTest : public KeyboardTest, public ::testing::WithParamInterface<AboutStop>
{
};

TEST_P(AboutKeysTest, EnterAndSpacePressTheFocusedLink)
{
    const AboutStop& stop = GetParam();
    pickPage(Controls().TabSheet3);
    for (const Key& k : {Return, Space}) {
        // Cleared for each key, so a link opened by Return cannot pass for one opened by Space.
        fakes().urlOpener.opened.clear();
        focus(QString::fromLatin1(stop.name));
        press(k);
        // A button's press by key completes after its short pressed look.
        QTest::qWait(200);
        // A link must be opened exactly once, since the whole list is compared. Without a link the
        // help window has to be visible instead.
        if (stop.opens)
            EXPECT_EQ(fakes().urlOpener.opened, QStringList{QString::fromLatin1(stop.opens)})
                << (k.key == Qt::Key_Space ? "Space" : "Enter");
        else
            EXPECT_TRUE(HelpForm && HelpForm->isVisible())
                << (k.key == Qt::Key_Space ? "Space" : "Enter");
        // HelpForm may still be null on the link rows. Hiding it makes the second key show it
        // again by itself.
        if (HelpForm)
            HelpForm->hide();
        // The help window may have taken the activation. Without getting it back, the next focus()
        // would set no real focus and the key would not reach the control.
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
}

// The null link marks the Help button, which sends the test to its help window check; the other
// three name the target they must open.
INSTANTIATE_TEST_SUITE_P(Links, AboutKeysTest,
                         ::testing::Values(AboutStop{"HelpBut", nullptr},
                                           AboutStop{"Label4", LinkTargets::PaymentPage},
                                           AboutStop{"HomePage", LinkTargets::HomePage},
                                           AboutStop{"SendMail", LinkTargets::MailLink}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
