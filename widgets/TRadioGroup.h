// SPDX-License-Identifier: MIT
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

// A framed column of radio buttons whose state is one item index. The group
// is one stop in the keyboard order: Tab lands on the selected item (the
// first when none is), and the arrow keys select the previous or next item,
// wrapping round at the ends.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE setItems)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE setItemIndex)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const;
    void setItems(const QStringList& items);
    int ItemIndex() const;
    // -1 selects nothing; an index out of range is ignored.
    void setItemIndex(int index);
    QRadioButton* Button(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateTabStop();
    void SelectNeighbour(int from, int step);

    QButtonGroup m_group;
};
