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
    if (m_pageControl->ActivePage() == this)
        return;
    // Qt hands the focus back to whatever control of the incoming page had it
    // last; a page the program brings forward starts at its first control.
    const QWidget* focused = window()->focusWidget();
    m_focusFirstControl = !(focused && isAncestorOf(focused));
    m_pageControl->setActivePage(this);
    // Still set when the window is hidden, so no show event came.
    if (m_focusFirstControl)
        FocusFirstControl();
}

QWidget* TTabSheet::FirstControl() const
{
    // The window's focus chain holds the page before its controls.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isEnabled() && w->isVisibleTo(this))
            return w;
    }
    return nullptr;
}

void TTabSheet::FocusFirstControl()
{
    m_focusFirstControl = false;
    // A page without controls leaves the focus on its tabs.
    if (QWidget* first = FirstControl())
        first->setFocus(Qt::OtherFocusReason);
    else
        m_pageControl->setFocus(Qt::OtherFocusReason);
}

void TTabSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system re-showing a window
    // that was already shown (a restore); the page itself did not change.
    if (event->spontaneous())
        return;
    // Before OnShow, so that a handler that places the focus has the last word.
    if (m_focusFirstControl)
        FocusFirstControl();
    Q_EMIT shown();
}
