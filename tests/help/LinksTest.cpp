// SPDX-License-Identifier: MIT
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TSpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Clicks the link controls of the main window and triggers the help window's menu items, then
// compares the addresses that reach the URL opener with the ones spelled out here. FakeProgram's
// urlOpener records each request in opened, which tests read and clear through opened(). The
// colours of the About labels are checked with enter and leave events sent straight to a label, so
// the real pointer plays no part. SetUp has to bring the page to the front before any click.
const QString homePage = QStringLiteral("https://www.example.com/vornic/");
const QString mailLink = QStringLiteral("mailto:vornic@example.com?subject=Vornic");
// Compared as a whole string, so the order of the parameters matters, and "%40" and "+" must reach
// the opener still encoded.
const QString paymentPage = QStringLiteral(
    "https://www.paypal.example.com/cgi-bin/webscr?amount=5.00&no_shipping=1&item_name=Vornic"
    "&submit.x=34&submit.y=15&business=vornic%40example.com&item_number=123"
    "&undefined_quantity=1&cmd=_xclick&shipping2=0.50&no_note=0&cn=How+Did+You+Hear+About+Us");

// The program with the About page in front, so its controls take real clicks.
class LinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controls().PageControl1->setActivePage(Controls().TabSheet3);
        Form1->show();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so program still exists while
        // the windows are hidden.
        HelpForm->hide();
        Form1->hide();
    }

    static void enter(QWidget* w)
    {
        const QPointF inside(1, 1);
        // The same point serves as the local and the scene position; only the global one is worked
        // out. sendEvent delivers before it returns, so the event can live on the stack and the
        // colour can be checked on the next line.
        QEnterEvent event(inside, inside, w->mapToGlobal(inside));
        QApplication::sendEvent(w, &event);
    }
    static void leave(QWidget* w)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }

    QStringList& opened() { return program.platform.urlOpener.opened; }

    FakeProgram program;
};

// One way to follow a link: control names it in a failure message, and trigger does what the user
// would do.
struct Binding
{
    const char* control;
    std::function<void()> trigger;
    // A reference to one of the constants above, which outlive the table.
    const QString& target;
};

TEST_F(LinksTest, EveryLinkControlOpensItsTarget)
{
    // Mail and payment each have three ways in, the home page two. The menu items are triggered
    // without showing the help window.
    const Binding bindings[] = {
        {"email label", [] { QTest::mouseClick(Controls().email, Qt::LeftButton); }, mailLink},
        {"SendMail button", [] { QTest::mouseClick(Controls().SendMail, Qt::LeftButton); },
         mailLink},
        {"SendEmail1 item", [] { HelpForm->SendEmail1->trigger(); }, mailLink},
        {"Label4 label", [] { QTest::mouseClick(Controls().Label4, Qt::LeftButton); }, paymentPage},
        {"RegisterBut button", [] { QTest::mouseClick(Controls().RegisterBut, Qt::LeftButton); },
         paymentPage},
        {"Register1 item", [] { HelpForm->Register1->trigger(); }, paymentPage},
        {"HomePage button", [] { QTest::mouseClick(Controls().HomePage, Qt::LeftButton); },
         homePage},
        {"HomePage1 item", [] { HelpForm->HomePage1->trigger(); }, homePage},
    };
    for (const Binding& b : bindings) {
        // Cleared each time, so the one-element list below proves one request and no more.
        opened().clear();
        b.trigger();
        EXPECT_EQ(opened(), QStringList{b.target}) << b.control;
    }
}

TEST_F(LinksTest, EachClickIsItsOwnRequest)
{
    QTest::mouseClick(Controls().HomePage, Qt::LeftButton);
    QTest::mouseClick(Controls().HomePage, Qt::LeftButton);
    HelpForm->HomePage1->trigger();
    // Two clicks and one menu item give three equal entries: repeats of the same address are not
    // merged.
    EXPECT_EQ(opened(), QStringList(3, homePage));
}

TEST_F(LinksTest, OtherAboutLabelsDoNothing)
{
    for (TLabel* label : {Controls().RegMessageLab, Controls().ProgramTitle,
                          Controls().CopyrightLabel, Controls().Version}) {
        // Read from the label, so the test holds whatever colour it starts with.
        const QColor before = label->FontColor();
        enter(label);
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(label->FontColor(), before) << qPrintable(label->objectName());
        leave(label);
        EXPECT_EQ(label->FontColor(), before) << qPrintable(label->objectName());
    }
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(LinksTest, LinkLabelsAreRedUnderTheMouseAndBlackAfterwards)
{
    for (TLabel* label : {Controls().email, Controls().Label4}) {
        // A theme whose window text is not black: leaving must still give black.
        label->setFontColor(Qt::blue);
        enter(label);
        EXPECT_EQ(label->FontColor(), QColor(255, 0, 0)) << qPrintable(label->objectName());
        // A click while hovering opens the link but leaves the label red; only the leave event
        // changes it.
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(label->FontColor(), QColor(255, 0, 0)) << qPrintable(label->objectName());
        leave(label);
        EXPECT_EQ(label->FontColor(), QColor(0, 0, 0)) << qPrintable(label->objectName());
    }
    // One entry for each click, in the order of the loop. The extra parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(opened(), (QStringList{mailLink, paymentPage}));
}

TEST_F(LinksTest, HoverColoursTouchOnlyTheSenderLabel)
{
    const QColor other = Controls().Label4->FontColor();
    enter(Controls().email);
    EXPECT_EQ(Controls().Label4->FontColor(), other);
    // Hovering a control that is no link label colours no label.
    enter(Controls().HomePage);
    // The email label was entered and never left, so it must stay red: leaving another control
    // does not reset it.
    leave(Controls().HomePage);
    EXPECT_EQ(Controls().email->FontColor(), QColor(255, 0, 0));
    EXPECT_EQ(Controls().Label4->FontColor(), other);
}

// The About page shows the mailbox that the mail link writes to and the
// payment page names.
TEST_F(LinksTest, TheAboutPageShowsTheLinksMailbox)
{
    const QString mailbox = QStringLiteral("vornic@example.com");
    EXPECT_EQ(Controls().email->Caption(), mailbox);
    // Ties the mail link to the mailbox on show, so changing one without the other fails.
    EXPECT_EQ(mailLink, QStringLiteral("mailto:") + mailbox + QStringLiteral("?subject=Vornic"));
    // In the query the "@" is written "%40". The "&" on either side makes the whole parameter
    // match, not just the start of a longer address.
    EXPECT_TRUE(paymentPage.contains(QStringLiteral("&business=vornic%40example.com&")));
}

} // namespace
