// SPDX-License-Identifier: MIT
#include "widgets/TForm.h"

#include "widgets/AccessibleRoles.h"
#include "widgets/SnapToWorkArea.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <QtMath>

#include <utility>

namespace {

// A user's move has come to rest after this long without another; window
// managers that report every step of a drag send them far more often.
constexpr int UserMoveRestMs = 250;
// The window manager's answers to a move of the program's own (placing the
// window on show or restore, or after a snap) arrive within this quiet time.
constexpr int ProgramMoveSettleMs = 500;

// Qt counts window positions in its own device-independent units, in whole
// numbers of them; at a scale factor of 2 or 1.5 they cannot name every
// pixel of the screen. The window system's native calls work in the
// screen's pixels.

// The screen that holds a point in device pixels, or null.
QScreen* screenAtDevicePoint(const IWindowSystem& system, const QPoint& point)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::optional<QRect> area = system.screenGeometry(screen);
        if (area && area->contains(point))
            return screen;
    }
    return nullptr;
}

// Qt's units for a point in device pixels, as near as they come; a point off
// every screen is counted from the primary one.
QPoint toLogical(const IWindowSystem& system, const QPoint& device)
{
    QScreen* screen = screenAtDevicePoint(system, device);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const std::optional<QRect> area = system.screenGeometry(screen);
    if (!area)
        return device;
    const QPointF offset = QPointF(device - area->topLeft()) / screen->devicePixelRatio();
    return screen->geometry().topLeft() + offset.toPoint();
}

QPoint toDevice(const IWindowSystem& system, const QPoint& logical)
{
    QScreen* screen = QGuiApplication::screenAt(logical);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const std::optional<QRect> area = system.screenGeometry(screen);
    if (!area)
        return logical;
    const QPointF offset =
        QPointF(logical - screen->geometry().topLeft()) * screen->devicePixelRatio();
    return area->topLeft() + offset.toPoint();
}

} // namespace

TForm::TForm(IWindowSystem& windowSystem, QWidget* parent)
    : QWidget(parent, Qt::Window), m_windowSystem(windowSystem)
{
    InstallAccessibleRoles();
    m_moveRest.setSingleShot(true);
    connect(&m_moveRest, &QTimer::timeout, this, [this] { moveCameToRest(); });
}

QPoint TForm::FramePosition() const
{
    const std::optional<QRect> native = m_windowSystem.nativeGeometry(this);
    if (!native) {
        // Unless a move() has since put the window elsewhere.
        if (m_framePosition && toLogical(m_windowSystem, *m_framePosition) == pos())
            return *m_framePosition;
        return toDevice(m_windowSystem, pos());
    }
    if (m_framePosition)
        return *m_framePosition;
    const QMargins frame = m_windowSystem.nativeFrameMargins(this);
    return native->topLeft() - QPoint(frame.left(), frame.top());
}

QPoint TForm::PositionToKeep() const
{
    if (m_frameShown || !m_windowSystem.nativeGeometry(this))
        return FramePosition();
    return m_givenPosition.value_or(FramePosition());
}

void TForm::noteFrameShown()
{
    if (isVisible() && !Minimized() && m_windowSystem.placesFrames())
        m_frameShown = true;
}

void TForm::setFramePosition(const QPoint& position)
{
    m_framePosition = position;
    m_givenPosition = position;
    const QPoint logical = toLogical(m_windowSystem, position);
    QWindow* window = windowHandle();
    if (!window || !m_windowSystem.nativeGeometry(this)) {
        // Placed when the window is made and shown (placeFrame).
        move(logical);
        return;
    }
    // The frame is placed, not the client area: move() would place the client
    // area from the frame extents Qt has cached. Qt's units first, so that it
    // knows of the move, then the exact pixel.
    window->setFramePosition(logical);
    placeFrame();
}

void TForm::placeFrame()
{
    const std::optional<QRect> asked = m_windowSystem.nativeGeometry(this);
    if (!asked || !m_framePosition)
        return;
    // Until the window system answers, the native geometry holds the frame's
    // top-left with the client area's size.
    if (asked->topLeft() != *m_framePosition)
        m_windowSystem.setNativeGeometry(this, QRect(*m_framePosition, asked->size()));
}

void TForm::setFrameSize(const QSize& size, const QSize& minimum, bool centred)
{
    m_frameSize = size;
    m_minimumFrameSize = minimum;
    m_centreFrame = centred;
    m_frameFit = FrameFit::BeforeShow;
    // Until the border is known, as a window system without frames has it.
    setMinimumSize(minimum);
    resize(size);
}

void TForm::fitFrame(const QMargins& border, bool centre)
{
    // The border is the window manager's, in the screen's pixels, so the
    // sizes are counted there. At a scale factor Qt still lets the window
    // manager size the window only in steps of it, rounded.
    const qreal ratio = devicePixelRatio();
    const auto device = [ratio](const QSize& s) {
        return QSize(qRound(s.width() * ratio), qRound(s.height() * ratio));
    };
    QRect area;
    if (centre) {
        if (const std::optional<QRect> primary =
                m_windowSystem.screenGeometry(QGuiApplication::primaryScreen()))
            area = deviceWorkArea(*primary);
    }
    // A frame larger than the work area would put its title bar out of reach.
    const QSize outer =
        area.isValid() ? device(m_frameSize).boundedTo(area.size()) : device(m_frameSize);
    const QSize client = outer.shrunkBy(border).expandedTo(QSize(1, 1));
    const QSize least = device(m_minimumFrameSize).shrunkBy(border).expandedTo(QSize(1, 1));
    // Qt's units rounded up, so the frame never goes below its least size.
    setMinimumSize(qCeil(least.width() / ratio), qCeil(least.height() / ratio));
    resize(qRound(client.width() / ratio), qRound(client.height() / ratio));
    if (area.isValid()) {
        QRect frame(QPoint(), outer);
        frame.moveCenter(area.center());
        setFramePosition(frame.topLeft());
    }
    // Then to the pixel, where Qt's units do not name it.
    if (const std::optional<QRect> asked = m_windowSystem.nativeGeometry(this)) {
        if (asked->size() != client)
            m_windowSystem.setNativeGeometry(this, QRect(asked->topLeft(), client));
    }
}

void TForm::fitFrameOnceFramed()
{
    // Once framed, the border can be read; the frame keeps its top-left.
    if (m_frameFit != FrameFit::WithoutBorder || !isVisible())
        return;
    const std::optional<QMargins> border = m_windowSystem.frameExtents(this);
    if (!border)
        return;
    m_frameFit = FrameFit::Done;
    if (!border->isNull())
        fitFrame(*border, false);
}

QRect TForm::deviceFrameGeometry() const
{
    const std::optional<QRect> native = m_windowSystem.nativeGeometry(this);
    if (!native)
        return QRect(FramePosition(), size() * devicePixelRatio());
    const QMargins frame = m_windowSystem.nativeFrameMargins(this);
    return QRect(FramePosition(), native->size().grownBy(frame));
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own show comes after Qt has synchronised its geometry and
    // before the window is mapped: the one moment to give the window system
    // the exact place.
    if (watched == windowHandle() && event->type() == QEvent::Show) {
        if (m_frameFit == FrameFit::BeforeShow) {
            const std::optional<QMargins> border = m_windowSystem.frameExtents(this);
            fitFrame(border.value_or(QMargins()), m_centreFrame);
            m_frameFit = border ? FrameFit::Done : FrameFit::WithoutBorder;
        } else if (const std::optional<HiddenFrame> hidden = std::exchange(m_hiddenFrame, {})) {
            // Unless the program has placed the window since.
            if (hidden->geometry == geometry()) {
                setFramePosition(hidden->frame.topLeft());
                m_windowSystem.setNativeGeometry(this,
                                                 QRect(*m_framePosition, hidden->frame.size()));
            }
        }
        placeFrame();
    }
    if (watched == windowHandle() && event->type() == QEvent::Hide &&
        m_frameFit != FrameFit::None) {
        if (const std::optional<QRect> native = m_windowSystem.nativeGeometry(this))
            m_hiddenFrame = HiddenFrame{QRect(FramePosition(), native->size()), geometry()};
    }
    return QWidget::eventFilter(watched, event);
}

qreal TForm::TextScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    // Whole hundredths: a desktop's 97 dpi is no reason to move a pixel.
    return qRound(screen->logicalDotsPerInchY() / 96.0 * 100.0) / 100.0;
}

void TForm::ScaleBy(qreal factor)
{
    if (factor <= 0 || qFuzzyCompare(factor, 1.0))
        return;
    auto scaled = [factor](int v) { return qRound(v * factor); };
    auto scaleFont = [&](QWidget* w) {
        QFont f = w->font();
        if (f.pixelSize() > 0) {
            f.setPixelSize(scaled(f.pixelSize()));
            w->setFont(f);
        }
    };
    const QList<QWidget*> controls = findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // Qt's own parts of a control (a tab widget's bar and stack) are
        // placed by their control; so are the controls a layout holds.
        if (w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (QLayout* layout = w->layout()) {
            const QMargins m = layout->contentsMargins();
            layout->setContentsMargins(scaled(m.left()), scaled(m.top()), scaled(m.right()),
                                       scaled(m.bottom()));
            if (layout->spacing() > 0)
                layout->setSpacing(scaled(layout->spacing()));
        }
        const QWidget* parent = w->parentWidget();
        if (!parent || !parent->layout() || parent->layout()->indexOf(w) < 0) {
            const QRect g = w->geometry();
            w->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
        }
        // After the geometry: a label that sizes itself to its text does so
        // from its new place.
        if (w->testAttribute(Qt::WA_SetFont))
            scaleFont(w);
    }
    scaleFont(this);
    const QSize minimum = minimumSize();
    const QSize maximum = maximumSize();
    if (minimum == maximum) {
        setFixedSize(scaled(minimum.width()), scaled(minimum.height()));
    } else {
        resize(scaled(width()), scaled(height()));
    }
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

bool TForm::Minimized() const
{
    return m_systemMinimized.value_or(isMinimized());
}

void TForm::setMinimizedBySystem(bool minimized)
{
    if (m_systemMinimized == minimized)
        return;
    const bool wasMinimized = Minimized();
    m_systemMinimized = minimized;
    applyWindowTexts();
    noteFrameShown();
    // Back where the window manager puts a restored window: its doing.
    if (m_screenSnap && wasMinimized && !minimized)
        settleProgramMove();
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::applyWindowTexts()
{
    const bool minimized = Minimized() || (!isVisible() && m_startMinimized);
    const QString title = minimized ? m_taskbarText : m_caption;
    const bool newTitle = windowTitle() != title;
    const bool newIconText = windowIconText() != m_taskbarText;
    // The icon name first: Qt sends what it holds when it writes the title.
    if (newIconText)
        setWindowIconText(m_taskbarText);
    if (newTitle) {
        setWindowTitle(title);
        m_windowSystem.titleWritten();
    } else if (newIconText) {
        // Qt queues a change of the icon name alone until something else
        // flushes the connection; push it out so the taskbar moves each
        // second.
        m_windowSystem.flush();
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

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the push button that has the focus, as Space does; a
    // button outside a dialog leaves the key to its window. There is no
    // default button: Enter anywhere else does what that control does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && modifiers == Qt::NoModifier && button && button->isEnabled() &&
        button->isVisible()) {
        event->accept();
        if (!event->isAutoRepeat())
            button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        applyWindowTexts();
        noteFrameShown();
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (m_screenSnap && change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized())
            settleProgramMove();
    }
    QWidget::changeEvent(event);
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    noteFrameShown();
    if (QWindow* window = windowHandle())
        window->installEventFilter(this); // once: a filter is installed only once
    // Wherever the window manager puts the window now is not the user's doing.
    if (m_screenSnap)
        settleProgramMove();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->spontaneous())
        fitFrameOnceFramed();
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (event->spontaneous()) {
        fitFrameOnceFramed();
        // The window system has told where the window is.
        m_framePosition.reset();
    }
    if (!m_screenSnap || !isVisible() || isMinimized())
        return;
    // A move() of the program's own arrives as a non-spontaneous event; the
    // window manager's answers to it are absorbed until they stop.
    if (!event->spontaneous() || m_programMoving) {
        settleProgramMove();
        return;
    }
    if (m_programPosition != FramePosition())
        m_movedAway = true;
    m_moveRest.start(UserMoveRestMs);
}

void TForm::FrameMoved()
{
    if (!m_screenSnap || !isVisible() || isMinimized())
        return;
    if (m_programMoving) {
        settleProgramMove();
        return;
    }
    m_movedAway = true;
    m_moveRest.start(UserMoveRestMs);
}

void TForm::setWindowManagerGrab(bool grabbing)
{
    m_windowManagerGrab = grabbing;
    if (!grabbing && std::exchange(m_restAfterGrab, false))
        m_moveRest.start(UserMoveRestMs);
}

void TForm::settleProgramMove()
{
    m_programMoving = true;
    m_movedAway = false;
    m_programPosition = FramePosition();
    m_moveRest.start(ProgramMoveSettleMs);
}

void TForm::moveCameToRest()
{
    if (m_programMoving) {
        m_programMoving = false;
        m_programPosition = FramePosition();
        return;
    }
    if (!m_screenSnap || !isVisible() || isMinimized())
        return;
    // Moved from the keyboard (or dragged): the rest comes once the window
    // manager gives the keyboard back.
    if (m_windowManagerGrab) {
        m_restAfterGrab = true;
        return;
    }
    // Still dragged: wait for the button to be let go.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || m_windowSystem.pointerButtonDown(this)) {
        m_moveRest.start(UserMoveRestMs);
        return;
    }
    // A window manager that snaps by itself may put the window back where it
    // wants it after our snap; that place is then left alone, so the two
    // never take turns. A user's move that went away and came back to it is
    // the user's and snaps.
    const bool movedAway = std::exchange(m_movedAway, false);
    const QRect frame = deviceFrameGeometry();
    if (!movedAway && m_programPosition == frame.topLeft())
        return;
    const QPoint target = SnapToWorkArea(frame, deviceWorkArea(frame), m_snapBuffer);
    if (target == frame.topLeft())
        return;
    setFramePosition(target);
    settleProgramMove();
}

QRect TForm::deviceWorkArea(const QRect& frame) const
{
    QScreen* where = screenAtDevicePoint(m_windowSystem, frame.center());
    if (!where)
        where = screen();
    const std::optional<QRect> monitor = m_windowSystem.screenGeometry(where);
    if (!monitor)
        return QRect();
    // On one monitor this is the screen less the panels' struts
    // (_NET_WORKAREA), in the screen's own pixels as the frame is. On
    // several, Qt gives each whole monitor, since that one rectangle of the
    // window manager's spans them all; the window system then tells each
    // monitor's own.
    if (where->virtualSiblings().size() > 1) {
        const QRect area = m_windowSystem.workArea(*monitor);
        if (!area.isEmpty())
            return area;
    }
    return m_windowSystem.screenWorkArea(where);
}
