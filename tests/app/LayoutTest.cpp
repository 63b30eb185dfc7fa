// SPDX-License-Identifier: MIT
#include "app/Unit1.h"
#include "tests/app/MainWindowControls.h"
#include "tests/fakes/FakePlatform.h"
#include "widgets/FocusContrastStyle.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TTabSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the main window's layout on a program run against fakes: tab order, fixed size, fit at
// several scales, wrapped tab rows, label contrast and object names. A case makes a FakeProgram
// first, which gives it a new Form1, and then reaches the controls through Controls(), which
// follows that window. Sizes and tab rectangles are read from the live widgets after any scaling,
// showing or recaptioning, so those steps come before the checks. The contrast case also uses two
// helpers, one for the colour behind a label and one for a dark palette.
TEST(Layout, TabsKeepTheirLeadingBlanksInOrder)
{
    FakeProgram program;
    const QStringList expected = {QStringLiteral(" Timer"), QStringLiteral("   Set"),
                                  QStringLiteral(" Alarm"), QStringLiteral(" About")};
    QStringList tabs;
    for (int i = 0; i < Controls().PageControl1->count(); ++i)
        tabs << Controls().PageControl1->tabText(i);
    EXPECT_EQ(tabs, expected);
    // The sheets' names do not follow their places: the third tab holds TabSheet4 and the fourth
    // TabSheet3.
    EXPECT_EQ(Controls().PageControl1->widget(2), Controls().TabSheet4);
    EXPECT_EQ(Controls().PageControl1->widget(3), Controls().TabSheet3);
}

TEST(Layout, WindowIsFixedAtItsClientSize)
{
    FakeProgram program;
    EXPECT_EQ(Form1->size(), QSize(230, 144));
    // Equal minimum and maximum sizes are what keep Qt from letting the window be resized.
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize());
    EXPECT_FALSE(Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(Form1->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

// At the laid-out size and scaled as for a larger text: a page control
// that wraps its tabs, controls inside their pages, whole texts, and items
// that do not run into one another.
TEST(Layout, EveryControlFitsInsideItsPageAndShowsItsWholeTextAtEveryScale)
{
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
        // A new window for each scale, so that no factor is applied on top of an earlier one.
        FakeProgram program;
        Form1->ScaleBy(scale);
        Form1->show();
        const char* at = scale == 1.0 ? "1" : scale == 1.25 ? "1.25" : scale == 1.5 ? "1.5" : "2";
        // Rounded as a whole: at 1.25 the width is 287.5, which qRound makes 288, and the height
        // is 180.
        EXPECT_EQ(Form1->size(), QSize(qRound(230 * scale), qRound(144 * scale))) << at;
        const TTabSheet* pages[] = {Controls().TabSheet1, Controls().TabSheet2,
                                    Controls().TabSheet4, Controls().TabSheet3};
        for (const TTabSheet* page : pages) {
            // The page is made the current one before its size is read. The cast is needed because
            // the array holds pointers to const.
            Controls().PageControl1->setCurrentWidget(const_cast<TTabSheet*>(page));
            // Direct children only: geometry() is relative to the parent, so that of a deeper
            // widget could not be held against the page's rectangle.
            for (const QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                EXPECT_TRUE(page->rect().contains(w->geometry()))
                    << qPrintable(w->objectName()) << " on " << qPrintable(page->objectName())
                    << " page " << page->width() << "x" << page->height() << " at " << at;
            }
            // This search goes down through panels and groups too, as it compares widths and needs
            // no common origin.
            for (const QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
                if (b->text().isEmpty())
                    continue;
                const QFontMetrics fm(b->font());
                EXPECT_LE(fm.horizontalAdvance(b->text()), b->width())
                    << qPrintable(b->objectName()) << " at " << at;
            }
        }
        const TRadioGroup* group = Controls().RadioGroup1;
        for (int i = 0; i < 3; ++i) {
            const QRadioButton* item = group->Button(i);
            EXPECT_TRUE(group->rect().contains(item->geometry())) << "item " << i << " at " << at;
            // A button lower than its size hint would cut its text at the top or bottom.
            EXPECT_LE(item->sizeHint().height(), item->height()) << "item " << i << " at " << at;
            if (i > 0) {
                // Items that touch still pass, as intersects() asks for a shared pixel.
                EXPECT_FALSE(item->geometry().intersects(group->Button(i - 1)->geometry()))
                    << "item " << i << " at " << at;
            }
        }
        EXPECT_EQ(Controls().PageControl1->TabRows(), 1) << at;
        Form1->hide();
    }
}

TEST(Layout, TabsThatDoNotFitWrapOntoRowsAndEachCanBePicked)
{
    FakeProgram program;
    TPageControl* pages = Controls().PageControl1;
    QTabBar* bar = pages->tabBar();
    // Captions twice as wide as the laid-out ones, as a wider face gives.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabText(i, pages->tabText(i) + pages->tabText(i));
    Form1->show();
    // Lets pending layout and resize events run before rows and rectangles are measured.
    QCoreApplication::processEvents();
    // Stops the case if the doubled captions still fit in one row, since the checks below would
    // then prove nothing about wrapping.
    ASSERT_GT(pages->TabRows(), 1);
    for (int i = 0; i < pages->count(); ++i) {
        const QRect tab = pages->TabRect(i);
        EXPECT_TRUE(bar->rect().contains(tab)) << "tab " << i << " off the bar";
        // Looking only at lower indexes compares each pair once, six pairs for four tabs.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(tab.intersects(pages->TabRect(j))) << "tabs " << j << " and " << i;
        const QFontMetrics fm(bar->font());
        EXPECT_LE(fm.horizontalAdvance(pages->tabText(i)), tab.width()) << "tab " << i;
    }
    // The pages lie below every row and keep their size: the window grows.
    EXPECT_GE(pages->currentWidget()->mapTo(pages, QPoint()).y(), bar->geometry().bottom());
    EXPECT_GT(pages->ExtraTabHeight(), 0);
    // The whole extra height goes to the window: with 20 more pixels of tab rows it would be 230
    // by 164.
    EXPECT_EQ(Form1->size(), QSize(230, 144 + pages->ExtraTabHeight()));
    EXPECT_EQ(pages->size(), Form1->size());
    for (const TTabSheet* page :
         {Controls().TabSheet1, Controls().TabSheet2, Controls().TabSheet4, Controls().TabSheet3}) {
        for (const QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(page->rect().contains(w->geometry()))
                << qPrintable(w->objectName()) << " out of reach on "
                << qPrintable(page->objectName());
        }
    }
    // Each tab is picked where it is drawn; its row then lies next to the pages.
    for (int i : {3, 0, 2, 1}) {
        // The rectangle is asked for again at each click, because picking a tab moves the rows and
        // an earlier one could be out of date.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, pages->TabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), i);
        EXPECT_EQ(pages->TabRect(i).bottom(), bar->rect().bottom()) << "tab " << i;
    }
    Form1->hide();
}

// What a label's text is drawn on: its own fill, or the nearest filled parent.
QColor backgroundOf(const QWidget* w)
{
    // An opaque label paints its own colour, so what its parents are filled with does not matter.
    if (const auto* label = qobject_cast<const TLabel*>(w); label && label->Opaque())
        return label->Color();
    // The walk starts at the widget itself and ends at the window at the latest.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    }
    // Gives a colour for a chain that ends without a filled widget or a window.
    return w->palette().color(QPalette::Window);
}

// setColor() without a group sets the active, inactive and disabled colours alike, so the result
// does not hang on which window has the focus. Roles not set here stay as in a default palette.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(238, 238, 236));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::Text, QColor(238, 238, 236));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    return p;
}

// A light theme and a dark one: every label reads on what it is drawn on,
// the fixed colours of the display and the About page included.
TEST(Layout, EveryLabelReadsOnItsBackgroundUnderALightAndADarkPalette)
{
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        // Set before the program is made, so that the window is built under this palette.
        QApplication::setPalette(dark ? darkPalette() : before);
        FakeProgram program;
        Form1->show();
        for (const TLabel* label : Form1->findChildren<TLabel*>()) {
            const QColor text = label->palette().color(QPalette::WindowText);
            EXPECT_GE(FocusContrastStyle::Contrast(text, backgroundOf(label)), 4.5)
                << qPrintable(label->objectName()) << (dark ? " dark" : " light") << " text "
                << qPrintable(text.name()) << " on " << qPrintable(backgroundOf(label).name());
        }
        Form1->hide();
    }
    // The palette belongs to the whole process and would otherwise reach later tests. The checks
    // above are EXPECTs, so a failed one still gets here.
    QApplication::setPalette(before);
}

TEST(Layout, TestedControlsCarryTheirComponentNames)
{
    FakeProgram program;
    for (const char* name :
         {"Label1",         "Start",       "Stop",        "CloseBut", "AlarmOn",  "StartRunning",
          "StartMinimized", "RadioGroup1", "SetTime",     "StartNew", "SetWav",   "Button1",
          "Test",           "UseWavFile",  "email",       "HomePage", "SendMail", "Version",
          "RegMessageLab",  "Label4",      "RegisterBut", "HelpBut",  "Image2",   "TabSheet1",
          "TabSheet2",      "TabSheet3",   "TabSheet4"}) {
        // Searched as a plain QObject, so this case is about the name alone and a control of
        // another class would pass.
        EXPECT_NE(Form1->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

} // namespace
