#pragma once

#include "widgets/TCloseAction.h"

#include <QString>
#include <QWidget>

#include <functional>

// A top-level window with the events the program's windows bind their
// handlers to. The caption is the window's own text; the taskbar text is set
// apart from it (as the icon name, and as the title while minimised, since
// most taskbars show the title of a minimised window).
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    std::function<void(QObject* Sender)> OnCreate;
    std::function<void(QObject* Sender, TCloseAction& Action)> OnClose;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString TaskbarText() const { return m_taskbarText; }
    void setTaskbarText(const QString& text);

    // Runs the creation handler; called once the window's reference is set.
    void DoCreate();

    // The window state recorded before the window was first shown.
    bool StartsMinimized() const { return m_startMinimized; }
    void setStartsMinimized(bool minimized) { m_startMinimized = minimized; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyWindowTexts();

    QString m_caption;
    QString m_taskbarText;
    bool m_startMinimized = false;
};
