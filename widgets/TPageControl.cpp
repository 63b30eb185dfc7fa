// SPDX-License-Identifier: MIT
#include "widgets/TPageControl.h"

#include "widgets/TTabSheet.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

namespace {

// A tab bar that lays its tabs out in rows when one row is too narrow for
// them. QTabBar keeps one row and would elide or scroll; where the tabs fit
// it is left to draw and handle them itself.
class WrappingTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

    // Rows of tab indexes, top to bottom, for the width at hand; one row
    // when they fit.
    const QList<QList<int>>& rows() const { return laid().rows; }

    bool wraps() const { return rows().size() > 1; }

    int extraHeight() const
    {
        return wraps() ? std::max(0, sizeHint().height() - QTabBar::sizeHint().height()) : 0;
    }

    QRect wrappedRect(int index) const { return laid().rects.value(index); }

    QRect shownRect(int index) const { return wraps() ? wrappedRect(index) : tabRect(index); }

    QSize sizeHint() const override
    {
        const qsizetype n = rows().size();
        if (n <= 1)
            return QTabBar::sizeHint();
        return QSize(availableWidth(), int(n) * laid().rowHeight);
    }

    QSize minimumSizeHint() const override
    {
        return wraps() ? sizeHint() : QTabBar::minimumSizeHint();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!wraps()) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        // The active tab last, over its neighbours, as the style expects.
        QList<int> order;
        for (int i = 0; i < count(); ++i) {
            if (i != currentIndex())
                order.append(i);
        }
        if (currentIndex() >= 0)
            order.append(currentIndex());
        const QList<QList<int>>& laidRows = rows();
        for (int i : order) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            option.rect = wrappedRect(i);
            // Qt's hover follows its own one-row places.
            option.state &= ~QStyle::State_MouseOver;
            if (i == m_hover)
                option.state |= QStyle::State_MouseOver;
            for (const QList<int>& row : laidRows) {
                const qsizetype at = row.indexOf(i);
                if (at < 0)
                    continue;
                option.position = row.size() == 1        ? QStyleOptionTab::OnlyOneTab
                                  : at == 0              ? QStyleOptionTab::Beginning
                                  : at == row.size() - 1 ? QStyleOptionTab::End
                                                         : QStyleOptionTab::Middle;
                // The rows above the active one do not touch the pages.
                if (!row.contains(currentIndex()))
                    option.state &= ~QStyle::State_Selected;
            }
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!wraps()) {
            QTabBar::mousePressEvent(event);
            return;
        }
        const int index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0 && isTabEnabled(index)) {
            setCurrentIndex(index);
            event->accept();
            return;
        }
        event->ignore();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!wraps()) {
            QTabBar::mouseMoveEvent(event);
            return;
        }
        setHover(indexAt(event->position().toPoint()));
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!wraps())
            QTabBar::mouseReleaseEvent(event);
        else
            event->accept();
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            setHover(-1);
        return QTabBar::event(event);
    }

    void tabLayoutChange() override
    {
        m_laid.valid = false;
        QTabBar::tabLayoutChange();
        updateGeometry();
    }

    void changeEvent(QEvent* event) override
    {
        m_laid.valid = false;
        QTabBar::changeEvent(event);
    }

    void showEvent(QShowEvent* event) override
    {
        // Texts set while hidden are laid out only now.
        m_laid.valid = false;
        QTabBar::showEvent(event);
    }

private:
    // The rows and each tab's place in them, kept until the tabs, the width
    // or the active tab change: painting and every mouse move ask for them.
    struct Layout
    {
        bool valid = false;
        int width = 0;
        int current = 0;
        int count = 0;
        QList<QList<int>> rows;
        QList<QRect> rects;
        int rowHeight = 0;
    };

    const Layout& laid() const
    {
        const int width = availableWidth();
        if (m_laid.valid && m_laid.width == width && m_laid.current == currentIndex() &&
            m_laid.count == count())
            return m_laid;
        Layout next;
        next.valid = true;
        next.width = width;
        next.current = currentIndex();
        next.count = count();
        QList<QSize> sizes;
        for (int i = 0; i < count(); ++i) {
            sizes.append(QTabBar::tabSizeHint(i));
            next.rowHeight = std::max(next.rowHeight, sizes.last().height());
        }
        next.rows.resize(1);
        int x = 0;
        for (int i = 0; i < count(); ++i) {
            const int w = sizes[i].width();
            if (x > 0 && x + w > width) {
                next.rows.append(QList<int>());
                x = 0;
            }
            next.rows.last().append(i);
            x += w;
        }
        // The active tab's row goes next to the pages, the others keep
        // their order above it.
        if (next.rows.size() > 1) {
            for (qsizetype r = 0; r < next.rows.size(); ++r) {
                if (next.rows[r].contains(currentIndex())) {
                    next.rows.append(next.rows.takeAt(r));
                    break;
                }
            }
        }
        next.rects.resize(count());
        for (qsizetype r = 0; r < next.rows.size(); ++r) {
            int left = 0;
            for (int i : next.rows[r]) {
                next.rects[i] =
                    QRect(left, int(r) * next.rowHeight, sizes[i].width(), next.rowHeight);
                left += sizes[i].width();
            }
        }
        m_laid = std::move(next);
        return m_laid;
    }

    int availableWidth() const
    {
        const QWidget* pageControl = parentWidget();
        return pageControl ? pageControl->width() : width();
    }

    int indexAt(const QPoint& point) const
    {
        for (int i = 0; i < count(); ++i) {
            if (wrappedRect(i).contains(point))
                return i;
        }
        return -1;
    }

    void setHover(int index)
    {
        if (index != m_hover) {
            m_hover = index;
            update();
        }
    }

    int m_hover = -1;
    mutable Layout m_laid;
};

} // namespace

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    auto* bar = new WrappingTabBar(this);
    setTabBar(bar);
    setTabPosition(QTabWidget::North);
    setUsesScrollButtons(false);
    setDocumentMode(false);
    bar->setExpanding(false);
    bar->setDrawBase(true);
    bar->setMouseTracking(true);
    // The rows change with the active tab and with the width.
    connect(this, &QTabWidget::currentChanged, bar, [bar] {
        if (bar->wraps()) {
            bar->updateGeometry();
            bar->update();
        }
    });
}

TTabSheet* TPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet*>(currentWidget());
}

void TPageControl::setActivePage(TTabSheet* page)
{
    setCurrentWidget(page);
}

QRect TPageControl::TabRect(int index) const
{
    return static_cast<const WrappingTabBar*>(tabBar())->shownRect(index);
}

int TPageControl::TabRows() const
{
    return int(static_cast<const WrappingTabBar*>(tabBar())->rows().size());
}

void TPageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    const QWidget* page = widget(index);
    if (page && !page->accessibleName().isEmpty())
        tabBar()->setAccessibleTabName(index, page->accessibleName());
}

bool TPageControl::event(QEvent* event)
{
    const bool handled = QTabWidget::event(event);
    // The tab bar asks for a new layout when its tabs or their font change.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        checkTabRows();
    return handled;
}

void TPageControl::keyPressEvent(QKeyEvent* event)
{
    // The keypad's PageDown, with Num Lock off, is the same key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool pageKey = event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp;
    if (!pageKey || modifiers != Qt::ControlModifier) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    // Handed on as the Ctrl+Tab it stands for, so that both turn the pages
    // alike: round at the ends, past disabled tabs, the focus following.
    const bool forward = event->key() == Qt::Key_PageDown;
    QKeyEvent tab(event->type(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier,
                  QString(), event->isAutoRepeat(), ushort(event->count()));
    QTabWidget::keyPressEvent(&tab);
    event->setAccepted(tab.isAccepted());
}

void TPageControl::checkTabRows()
{
    const int extra = static_cast<const WrappingTabBar*>(tabBar())->extraHeight();
    if (extra == m_extraTabHeight)
        return;
    m_extraTabHeight = extra;
    Q_EMIT tabRowsChanged(extra);
}
