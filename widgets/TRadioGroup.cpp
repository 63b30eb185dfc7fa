// SPDX-License-Identifier: MIT
#include "widgets/TRadioGroup.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

// Keeps radio buttons in a button group and uses each button's group id as its item index.
// setItems builds the buttons, so it has to run before an index can select anything. A click,
// setItemIndex or an arrow key caught by the event filter changes the checked button, and the
// group's toggle signal then moves the tab stop to it.
TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent)
{
    m_group.setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 0, 2);
    layout->setSpacing(0);
    connect(&m_group, &QButtonGroup::idToggled, this, [this] { UpdateTabStop(); });
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton* b : m_group.buttons())
        items << b->text();
    return items;
}

void TRadioGroup::setItems(const QStringList& items)
{
    // buttons() returns a list of its own, so removing buttons from the group does not disturb the
    // loop. The old selection goes with them: ItemIndex is -1 afterwards.
    for (QAbstractButton* b : m_group.buttons()) {
        m_group.removeButton(b);
        delete b;
    }
    int index = 0;
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, this);
        b->installEventFilter(this);
        m_group.addButton(b, index++);
        layout()->addWidget(b);
    }
    UpdateTabStop();
}

int TRadioGroup::ItemIndex() const
{
    return m_group.checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (index == -1) {
        if (QAbstractButton* b = m_group.checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for this one step.
            m_group.setExclusive(false);
            b->setChecked(false);
            m_group.setExclusive(true);
        }
        return;
    }
    if (QAbstractButton* b = m_group.button(index))
        b->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(m_group.button(index));
}

// Qt makes whichever button last had the focus the group's tab stop, and
// before any had it every button is one; the selection decides here.
void TRadioGroup::UpdateTabStop()
{
    QAbstractButton* stop = m_group.checkedButton();
    if (!stop)
        stop = m_group.button(0);
    for (QAbstractButton* b : m_group.buttons())
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::SelectNeighbour(int from, int step)
{
    const int count = int(m_group.buttons().size());
    for (int i = 1; i < count; ++i) {
        // Ids run from 0 to count - 1; adding count mends C++'s negative remainder. With 4 items,
        // from 0 and step -1 give -1, then 3. Since i stops short of count, the search never comes
        // back to the starting item.
        QAbstractButton* b = m_group.button(((from + step * i) % count + count) % count);
        if (b && b->isEnabled() && b->isVisibleTo(this)) {
            b->setChecked(true);
            b->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const int index = button ? m_group.id(button) : -1;
    if (index < 0)
        return QGroupBox::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Focus on an unselected item (none was selected) made it the stop.
        UpdateTabStop();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                SelectNeighbour(index, -1);
                // Consumed even when no neighbour can be selected, so the button's own arrow
                // handling stays out.
                return true;
            case Qt::Key_Down:
            case Qt::Key_Right:
                SelectNeighbour(index, 1);
                return true;
            default:
                break;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
