#include "widgets/TForm.h"

#include "widgets/SnapToWorkArea.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A user's move has come to rest after this long without another; window
// managers that report every step of a drag send them far more often.
constexpr int UserMoveRestMs = 250;
// The window manager's answers to a move of the program's own (placing the
// window on show or restore, or after a snap) arrive within this quiet time.
constexpr int ProgramMoveSettleMs = 500;

xcb_connection_t* xcbConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window manager grabs the pointer while it drags a window, so no button
// event reaches us; the button state can still be asked for.
bool pointerButtonDown(const QWidget* window)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return true;
    xcb_connection_t* connection = xcbConnection();
    if (!connection)
        return false;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, xcb_window_t(window->winId())), nullptr);
    if (!reply)
        return false;
    const bool down =
        (reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
    std::free(reply);
    return down;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    m_moveRest.setSingleShot(true);
    connect(&m_moveRest, &QTimer::timeout, this, [this] { moveCameToRest(); });
}

void TForm::setScreenSnap(bool snap)
{
    m_screenSnap = snap;
    if (!snap)
        m_moveRest.stop();
}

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
        if (xcb_connection_t* connection = xcbConnection())
            xcb_flush(connection);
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
            Q_EMIT closeFailed(e);
            return;
        }
    }
    if (action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        applyWindowTexts();
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (m_screenSnap && change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized())
            settleProgramMove();
    }
    QWidget::changeEvent(event);
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Wherever the window manager puts the window now is not the user's doing.
    if (m_screenSnap)
        settleProgramMove();
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_screenSnap || !isVisible() || isMinimized())
        return;
    // A move() of the program's own arrives as a non-spontaneous event; the
    // window manager's answers to it are absorbed until they stop.
    if (!event->spontaneous() || m_programMoving) {
        settleProgramMove();
        return;
    }
    m_moveRest.start(UserMoveRestMs);
}

void TForm::settleProgramMove()
{
    m_programMoving = true;
    m_programPosition = pos();
    m_moveRest.start(ProgramMoveSettleMs);
}

void TForm::moveCameToRest()
{
    if (m_programMoving) {
        m_programMoving = false;
        m_programPosition = pos();
        return;
    }
    if (!m_screenSnap || !isVisible() || isMinimized())
        return;
    // Still dragged: wait for the button to be let go.
    if (pointerButtonDown(this)) {
        m_moveRest.start(UserMoveRestMs);
        return;
    }
    // A window manager that snaps by itself may put the window back where it
    // wants it after our snap; that place is then left alone, so the two
    // never take turns.
    if (m_programPosition == pos())
        return;
    const QPoint target = SnapToWorkArea(frameGeometry(), workArea(), m_snapBuffer);
    if (target == pos())
        return;
    // The frame itself is placed, as for the start position; move() would
    // place the client area from the frame extents Qt has cached.
    if (QWindow* window = windowHandle())
        window->setFramePosition(target);
    else
        move(target);
    settleProgramMove();
}

QRect TForm::workArea() const
{
    const QRect frame = frameGeometry();
    QScreen* where = QGuiApplication::screenAt(frame.center());
    if (!where)
        where = screen();
    // On X11 this is the screen less the panels' struts (_NET_WORKAREA).
    return where ? where->availableGeometry() : QRect();
}
