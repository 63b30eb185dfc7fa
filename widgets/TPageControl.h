// SPDX-License-Identifier: MIT
#pragma once

#include <QTabWidget>

class TTabSheet;

// Tabs along the top; the active page is the one in front. Tabs that do not
// fit in one row wrap onto further rows instead of scrolling; the row of the
// active tab is the one next to the pages. A page's accessible name, where
// it has one, also names its tab, so a caption's blanks of layout are not
// read out. Ctrl+PageDown and Ctrl+PageUp turn the pages as Ctrl+Tab and
// Ctrl+Shift+Tab do, as in other toolkits' tab widgets.
class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    TTabSheet* ActivePage() const;
    void setActivePage(TTabSheet* page);

    // Where a tab is drawn in the tab bar, and how many rows the tabs take.
    QRect TabRect(int index) const;
    int TabRows() const;
    // How much taller the tabs are than one row.
    int ExtraTabHeight() const { return m_extraTabHeight; }

Q_SIGNALS:
    // The tabs took more or fewer rows: the pages keep their size only if
    // the page control grows by `extraHeight` over its laid-out height.
    void tabRowsChanged(int extraHeight);

protected:
    void tabInserted(int index) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void checkTabRows();

    int m_extraTabHeight = 0;
};
