#include "widgets/TPageControl.h"

#include "widgets/TTabSheet.h"

#include <QTabBar>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabPosition(QTabWidget::North);
    setUsesScrollButtons(false);
    setDocumentMode(false);
    tabBar()->setExpanding(false);
    tabBar()->setDrawBase(true);
}

TTabSheet* TPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet*>(currentWidget());
}

void TPageControl::setActivePage(TTabSheet* page)
{
    setCurrentWidget(page);
}

void TPageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    const QWidget* page = widget(index);
    if (page && !page->accessibleName().isEmpty())
        tabBar()->setAccessibleTabName(index, page->accessibleName());
}
