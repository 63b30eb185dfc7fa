#pragma once

#include <QTabWidget>

class TTabSheet;

// Tabs along the top; the active page is the one in front.
class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    TTabSheet* ActivePage() const;
    void setActivePage(TTabSheet* page);
};
