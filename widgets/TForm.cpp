#include "widgets/TForm.h"

#include "app/TApplication.h"

#include <QCloseEvent>
#include <QGuiApplication>

#include <xcb/xcb.h>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

void TForm::setCaption(const QString& caption)
{
    m_caption = caption;
    applyWindowTexts();
}

void TForm::setTaskbarText(const QString& text)
{
    m_taskbarText = text;
    applyWindowTexts();
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::applyWindowTexts()
{
    const bool minimized = isMinimized() || (!isVisible() && m_startMinimized);
    const QString title = minimized ? m_taskbarText : m_caption;
    if (windowTitle() != title)
        setWindowTitle(title);
    if (windowIconText() != m_taskbarText) {
        setWindowIconText(m_taskbarText);
        // Qt queues a change of the icon name alone until something else
        // flushes the connection; push it out so the taskbar moves each second.
        if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
                if (xcb_connection_t* connection = x11->connection())
                    xcb_flush(connection);
            }
        }
    }
}

void TForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        try {
            OnClose(this, action);
        } catch (const std::exception& e) {
            // The close is abandoned; the window stays as it was.
            event->ignore();
            if (Application)
                Application->ShowException(e);
            return;
        }
    }
    if (action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        applyWindowTexts();
    QWidget::changeEvent(event);
}
