// SPDX-License-Identifier: MIT
#include "widgets/TTabSheet.h"

#include "widgets/TPageControl.h"

#include <QShowEvent>

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) {}

TPageControl* TTabSheet::PageControl() const
{
    // A page sits in the page control's stack of pages, just below it.
    const QWidget* stack = parentWidget();
    return stack ? qobject_cast<TPageControl*>(stack->parentWidget()) : nullptr;
}

void TTabSheet::Show()
{
    TPageControl* pageControl = PageControl();
    if (!pageControl || pageControl->ActivePage() == this)
        return;
    // Qt hands the focus back to whatever control of the incoming page had it
    // last; a page the program brings forward starts at its first control.
    const QWidget* focused = window()->focusWidget();
    m_focusFirstControl = !(focused && isAncestorOf(focused));
    pageControl->setActivePage(this);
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
    else if (TPageControl* pageControl = PageControl())
        pageControl->setFocus(Qt::OtherFocusReason);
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
