#include "widgets/TTabSheet.h"

#include "widgets/TPageControl.h"

#include <QShowEvent>

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& caption)
    : QWidget(nullptr), m_pageControl(pageControl)
{
    pageControl->addTab(this, caption);
}

void TTabSheet::Show()
{
    m_pageControl->setActivePage(this);
}

void TTabSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system re-showing a window
    // that was already shown (a restore); the page itself did not change.
    if (!event->spontaneous())
        Q_EMIT shown();
}
