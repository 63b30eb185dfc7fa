// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class TPageControl;

// One page of a page control, added to it with addTab(). OnShow fires each
// time the page really appears on the screen.
class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr);

    // The page control that holds the page, or null before it is added.
    TPageControl* PageControl() const;

    // Makes this page the active page of its page control. When that brings
    // the page to the front and the window's focused control is not on it,
    // the page's first control takes the focus; in a window that is not
    // active, that control gets the focus when the window becomes active.
    void Show();

Q_SIGNALS:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The first control on the page in keyboard order, or null.
    QWidget* FirstControl() const;
    void FocusFirstControl();

    // Set while Show() brings the page forward and the focus must follow.
    bool m_focusFirstControl = false;
};
