// SPDX-License-Identifier: MIT
#pragma once

#include "app/HelpWindow.h"
#include "widgets/TForm.h"

#include <QPointer>

class AboutLinks;

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QVBoxLayout;

// The built-in help window: the fixed help text under a menu bar whose items
// close the window or lead to the About page's links. Created hidden at
// start-up, its menu bar and text put in when it is first shown; closing it
// only hides it.
class THelpForm : public TForm, public HelpWindow
{
    Q_OBJECT
public:
    // The links are the main window's, which lives as long as this one.
    THelpForm(IWindowSystem& windowSystem, AboutLinks& links, QWidget* parent = nullptr);
    ~THelpForm() override;

    QPlainTextEdit* Memo1;
    // Null until the window is first shown.
    QMenuBar* MainMenu1 = nullptr;
    QAction* Close1;
    QAction* Register1;
    QAction* SendEmail1;
    QAction* HomePage1;

    void Present() override;
    void setVisible(bool visible) override;

private:
    void Close1Click(QObject* Sender);
    void Register1Click(QObject* Sender);
    void SendEmail1Click(QObject* Sender);
    void HomePage1Click(QObject* Sender);
    void FormCreate(QObject* Sender);

    void completeForShowing();
    void openMenuBar();

    AboutLinks& m_links;

    QVBoxLayout* m_layout;
    // The window that was active when this one was shown: closing gives it
    // the keyboard back.
    QPointer<QWidget> m_returnTo;
};

extern THelpForm* HelpForm;
