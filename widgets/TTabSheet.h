#pragma once

#include <QWidget>

class TPageControl;

// One page of a page control. OnShow fires each time the page really
// appears on the screen.
class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    TTabSheet(TPageControl* pageControl, const QString& caption);

    // Makes this page the active page of its page control.
    void Show();

Q_SIGNALS:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPageControl* m_pageControl;
};
