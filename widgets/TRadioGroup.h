#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

// A framed column of radio buttons whose state is one item index.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    int ItemIndex() const;
    // -1 selects nothing; an index out of range is ignored.
    void setItemIndex(int index);
    QRadioButton* Button(int index) const;

private:
    QButtonGroup m_group;
};
