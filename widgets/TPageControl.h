#pragma once

#include <QTabWidget>

class TTabSheet;

// Tabs along the top; the active page is the one in front. A page's
// accessible name, where it has one, also names its tab, so a caption's
// blanks of layout are not read out.
class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    TTabSheet* ActivePage() const;
    void setActivePage(TTabSheet* page);

protected:
    void tabInserted(int index) override;
};
