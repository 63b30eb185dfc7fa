// SPDX-License-Identifier: MIT
// What a screen reader is told, read at the accessibility tree and through
// the announcer's fake.
#include "app/TMaskEdit.h"
#include "app/Unit1.h"
#include "platform/ModalDialog.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/ProgramTest.h"
#include "widgets/TRadioGroup.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using SpeechTest = ProgramTest;

TEST_F(SpeechTest, StartAndStopAnnounceTheChangeOnceInTheModesWords)
{
    const MainWindowControls& c = Controls();
    QStringList& said = fakes().announcer.texts;

    QTest::mouseClick(c.Stop, Qt::LeftButton);
    QTest::mouseClick(c.Start, Qt::LeftButton);
    EXPECT_EQ(said, (QStringList{QStringLiteral("Stopped at 30:00"),
                                 QStringLiteral("Counting down, 30:00")}));

    said.clear();
    c.RadioGroup1->setItemIndex(1);
    QTest::mouseClick(c.Start, Qt::LeftButton);
    c.RadioGroup1->setItemIndex(2);
    QTest::mouseClick(c.Stop, Qt::LeftButton);
    EXPECT_EQ(said, (QStringList{QStringLiteral("Counting up, 30:00"),
                                 QStringLiteral("Stopped, Clock Mode shows the time of day")}));
}

TEST_F(SpeechTest, AStartFromTheFieldAnnouncesOnlyACountThatStarts)
{
    const MainWindowControls& c = Controls();
    c.TabSheet2->Show();
    c.SetTime->setText(QStringLiteral("1 30"));
    QTest::keyClick(c.SetTime, Qt::Key_Return);
    EXPECT_TRUE(fakes().announcer.texts.isEmpty())
        << fakes().announcer.texts.join(u'|').toStdString();

    c.SetTime->setText(QStringLiteral("5"));
    QTest::keyClick(c.SetTime, Qt::Key_Return);
    EXPECT_EQ(fakes().announcer.texts, QStringList{QStringLiteral("Counting down, 05:00")});
}

// A reader says the role of each container the focus enters; the pages'
// stack is a filler like the pages, not Qt's "layered pane".
TEST_F(SpeechTest, ThePagesContainerIsAFillerAsThePagesAre)
{
    auto* stack = Controls().PageControl1->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(stack)->role(), QAccessible::Client);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Controls().TabSheet2)->role(),
              QAccessible::Client);
}

void recordNothing(QAccessibleEvent*) {}

// The minutes field holds back its selection's events while the focus
// enters and leaves it; whatever listened before must listen again after.
TEST_F(SpeechTest, TheMinutesFieldLeavesTheReadersHookAsItFoundIt)
{
    const MainWindowControls& c = Controls();
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordNothing);
    c.PageControl1->setCurrentWidget(c.TabSheet2);
    ASSERT_TRUE(c.SetTime->hasFocus());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.SetTime)->textInterface()->selectionCount(),
              1);
    c.StartNew->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QAccessible::installUpdateHandler(before), &recordNothing);
    Form1->hide();
}

// The activations that the accessibility bridge passes on to a reader as
// "window activated": those that come from the window system, as it sees them.
class ActivationRecorder : public QObject
{
public:
    ActivationRecorder() { qApp->installEventFilter(this); }
    std::vector<QObject*> activated;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && event->spontaneous())
            activated.push_back(watched);
        return false;
    }
};

// Qt drops an activation that comes while a popup is open; afterwards the
// window the window system focuses is active for no one. Dropping the
// active window by hand leaves the same state.
TEST(ModalDialogEnd, TheFocusedWindowIsActiveAgainWithItsFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("First"));
    auto* second = new QPushButton(QStringLiteral("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ReactivateFocusWindow()) << "an active window needs nothing";

    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
    ASSERT_FALSE(QAccessible::queryAccessibleInterface(&window)->state().active);

    ActivationRecorder recorder;
    const bool reactivated = ReactivateFocusWindow();

    EXPECT_TRUE(reactivated);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&window)->state().active);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(second)->state().focused);
    EXPECT_EQ(recorder.activated, std::vector<QObject*>{&window});
}

// A dialog accepted while its name completion's list is open leaves the list
// behind, holding the keyboard: the next key would close it and go nowhere.
TEST(ModalDialogEnd, NoPopupOfTheDialogOutlivesIt)
{
    QDialog dialog;
    QWidget* popup = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        popup = new QWidget(&dialog, Qt::Popup);
        popup->resize(40, 40);
        popup->show();
        ASSERT_EQ(QApplication::activePopupWidget(), popup);
        dialog.accept();
    });

    EXPECT_EQ(ExecModal(dialog), QDialog::Accepted);

    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
}

} // namespace
