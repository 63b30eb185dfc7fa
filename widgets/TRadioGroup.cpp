#include "widgets/TRadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent)
{
    m_group.setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 0, 2);
    layout->setSpacing(0);
}

void TRadioGroup::setItems(const QStringList& items)
{
    for (QAbstractButton* b : m_group.buttons()) {
        m_group.removeButton(b);
        delete b;
    }
    int index = 0;
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, this);
        m_group.addButton(b, index++);
        layout()->addWidget(b);
    }
}

int TRadioGroup::ItemIndex() const
{
    return m_group.checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (index == -1) {
        if (QAbstractButton* b = m_group.checkedButton()) {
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
