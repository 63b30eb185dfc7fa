#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"
#include "tests/fakes/MainWindowControls.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TTabSheet.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

TEST(Layout, TabsKeepTheirLeadingBlanksInOrder)
{
    FakeProgram program;
    const QStringList expected = {QStringLiteral(" Timer"), QStringLiteral("   Set"),
                                  QStringLiteral(" Alarm"), QStringLiteral(" About")};
    QStringList tabs;
    for (int i = 0; i < Controls().PageControl1->count(); ++i)
        tabs << Controls().PageControl1->tabText(i);
    EXPECT_EQ(tabs, expected);
    EXPECT_EQ(Controls().PageControl1->widget(2), Controls().TabSheet4);
    EXPECT_EQ(Controls().PageControl1->widget(3), Controls().TabSheet3);
}

TEST(Layout, WindowIsFixedAtItsClientSize)
{
    FakeProgram program;
    EXPECT_EQ(Form1->size(), QSize(230, 144));
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize());
    EXPECT_FALSE(Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(Form1->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST(Layout, EveryControlFitsInsideItsPageAndShowsItsWholeText)
{
    FakeProgram program;
    Form1->show();
    const TTabSheet* pages[] = {Controls().TabSheet1, Controls().TabSheet2, Controls().TabSheet4,
                                Controls().TabSheet3};
    for (const TTabSheet* page : pages) {
        Controls().PageControl1->setCurrentWidget(const_cast<TTabSheet*>(page));
        for (const QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(page->rect().contains(w->geometry()))
                << qPrintable(w->objectName()) << " on " << qPrintable(page->objectName())
                << " page " << page->width() << "x" << page->height();
        }
        for (const QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            if (b->text().isEmpty())
                continue;
            const QFontMetrics fm(b->font());
            EXPECT_LE(fm.horizontalAdvance(b->text()), b->width()) << qPrintable(b->objectName());
        }
    }
    Form1->hide();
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
        EXPECT_NE(Form1->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

} // namespace
