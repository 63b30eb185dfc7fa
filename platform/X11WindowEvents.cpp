// SPDX-License-Identifier: MIT
#include "platform/X11WindowEvents.h"

#include "platform/X11Requests.h"

#include "platform/X11Activation.h"
#include "platform/X11WindowState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/socket.h>

// Last: its macros (None, Bool, Status) would rename Qt's.
#include <X11/Xlib.h>

namespace {

// Title writes between two round trips that let Xlib forget its requests:
// a minute of ticks.
constexpr int TitlesPerRoundTrip = 60;

xcb_connection_t* xcbConnection()
{
    auto* x11 = X11Requests::Application();
    return x11 ? x11->connection() : nullptr;
}

// A socket takes writes again only while less than a quarter of its send
// buffer waits for the reader. The alarm's flash sends the display as one
// image of about 60 KB, which with the default buffer made every flash wait
// for the X server to read it: one more wake-up a second. The kernel caps
// the size at what the system allows.
void widenSendBuffer(xcb_connection_t* connection)
{
    const int fd = xcb_get_file_descriptor(connection);
    int size = 0;
    socklen_t length = sizeof size;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0)
        return;
    constexpr int Wanted = 1024 * 1024;
    if (size < Wanted)
        (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &Wanted, sizeof Wanted);
}

} // namespace

bool X11WindowEvents::pointerButtonDown(const QWidget* window)
{
    // The window manager grabs the pointer while it drags a window, so no
    // button event reaches us; the button state can still be asked for.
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

void X11WindowEvents::flush()
{
    if (xcb_connection_t* connection = xcbConnection())
        xcb_flush(connection);
    pollState();
}

bool X11WindowEvents::placesFrames() const
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

void X11WindowEvents::titleWritten()
{
    auto* x11 = X11Requests::Application();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    pollState();
    // Qt writes WM_NAME through Xlib, whose buffer goes out only with Qt's
    // next request of its own: a second later while the icon name stands
    // still.
    if (++m_titlesSinceRoundTrip < TitlesPerRoundTrip) {
        XFlush(display);
        return;
    }
    // Xlib, and XCB for it, keep a note of every request Xlib sent until a
    // reply comes after it; a clock that only writes its title would grow
    // them by some 90 bytes a second for good. One round trip a minute lets
    // both drop them.
    m_titlesSinceRoundTrip = 0;
    XSync(display, False);
}

X11WindowEvents::X11WindowEvents() = default;

X11WindowEvents::~X11WindowEvents()
{
    if (!m_settle)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // The service ends with the application object, before Qt: its timer
    // must not fire into it afterwards.
    delete m_settle.data();
}

void X11WindowEvents::quietTopLevel(QWindow* window)
{
    auto* x11 = window ? X11Requests::Application() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // Once per connection: the buffer size stays with the socket.
    if (x11->connection() != m_connection)
        widenSendBuffer(x11->connection());
    m_connection = x11->connection();
    m_window = xcb_window_t(window->winId());
    // The frame may be there already (a second show); otherwise its reparent
    // notice brings it.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_window), nullptr);
    if (tree) {
        m_root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        followFrame(parent);
    }
    if (!m_wmState) {
        m_wmState = atom("WM_STATE");
        m_netWmState = atom("_NET_WM_STATE");
        m_frameExtents = atom("_NET_FRAME_EXTENTS");
    }
    if (!m_state || m_state->window() != m_window) {
        m_minimised = MinimisedState();
        m_state = std::make_unique<X11WindowState>(
            x11->display() ? DisplayString(x11->display()) : nullptr, m_window);
    }
    if (!m_settle) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_settle = new QTimer(QCoreApplication::instance());
        m_settle->setSingleShot(true);
        QObject::connect(m_settle, &QTimer::timeout, m_settle, [this] { listen(false); });
    }
    // The window manager is taking the window on now; Qt listens as usual
    // until that has settled.
    listen(true);
    readState();
}

void X11WindowEvents::watchMinimised(std::function<void(bool)> changed)
{
    m_minimisedChanged = std::move(changed);
    if (m_minimisedChanged && m_minimised.minimised())
        m_minimisedChanged(*m_minimised.minimised());
}

void X11WindowEvents::pollState()
{
    if (m_state && m_state->stateTouched())
        readState();
}

void X11WindowEvents::readState()
{
    if (!m_state)
        return;
    // The program's answer to a change writes the title, which looks again:
    // that look comes after this one.
    if (m_readingState) {
        m_readAgain = true;
        return;
    }
    m_readingState = true;
    do {
        m_readAgain = false;
        const std::optional<bool> changed = m_minimised.update(m_state->read());
        if (!changed)
            continue;
        // Qt decides its own window state from the same properties once it
        // hears them.
        if (listen(true))
            recheck(m_wmState);
        if (m_minimisedChanged)
            m_minimisedChanged(*changed);
    } while (m_readAgain && m_state);
    m_readingState = false;
}

bool X11WindowEvents::bringBack(QWindow* window)
{
    xcb_connection_t* connection = xcbConnection();
    if (!connection || !window)
        return false;
    const auto id = std::uint32_t(window->winId());
    const std::uint32_t time = m_state && m_state->window() == id ? m_state->serverTime() : 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    X11BringBack(connection, root, id, time);
    // The window manager answers about now.
    if (id == m_window)
        listen(true);
    return true;
}

void X11WindowEvents::watchFrame(std::function<void()> moved, std::function<void(bool)> grabbed)
{
    m_frameMoved = std::move(moved);
    m_grabbed = std::move(grabbed);
}

void X11WindowEvents::followFrame(std::uint32_t parent)
{
    if (parent == m_frame)
        return;
    m_frame = parent == m_root ? 0 : parent;
    if (!m_frame)
        return;
    // Structure notices of another client's window come to every client
    // that asks; the frame changes only when the window manager moves,
    // resizes or restacks it. A frame already gone is taken here, not left
    // to Qt, which would print the error.
    // The pointer's crossings of the outermost frame tell a grab of it.
    m_topFrame = m_frame;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_topFrame), nullptr);
        const xcb_window_t up = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        if (!up || up == m_root)
            break;
        m_topFrame = up;
    }
    const std::uint32_t crossings = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    const std::uint32_t mask =
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | (m_topFrame == m_frame ? crossings : 0);
    std::free(xcb_request_check(
        m_connection,
        xcb_change_window_attributes_checked(m_connection, m_frame, XCB_CW_EVENT_MASK, &mask)));
    if (m_topFrame != m_frame) {
        std::free(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_topFrame,
                                                               XCB_CW_EVENT_MASK, &crossings)));
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_frame), &error);
    std::free(error);
    if (!geometry) {
        m_frame = 0;
        return;
    }
    m_frameX = geometry->x;
    m_frameY = geometry->y;
    std::free(geometry);
}

std::uint32_t X11WindowEvents::atom(const char* name)
{
    return X11Requests::Atom(m_connection, name);
}

bool X11WindowEvents::listen(bool on)
{
    if (!m_connection || !m_window)
        return false;
    if (on && m_settle)
        m_settle->start(SettleMs);
    // Qt may have changed the mask since (new window flags); keep all it chose.
    // An error is taken here, not left to Qt, which would print it.
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_window), &error);
    std::free(error);
    if (!reply)
        return false; // gone already: Qt destroys its window soon after hiding it
    const std::uint32_t mask = reply->your_event_mask;
    std::free(reply);
    const std::uint32_t wanted = on ? mask | XCB_EVENT_MASK_PROPERTY_CHANGE
                                    : mask & ~std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (wanted != mask) {
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &wanted);
        xcb_flush(m_connection);
    }
    return true;
}

void X11WindowEvents::recheck(std::uint32_t property)
{
    // A notice sent with an empty mask goes to the window's creator, us: it
    // arrives after every change the server made before it, and Qt then
    // reads the property afresh.
    xcb_property_notify_event_t notice{};
    notice.response_type = XCB_PROPERTY_NOTIFY;
    notice.window = m_window;
    notice.atom = property;
    notice.time = m_lastTime;
    notice.state = XCB_PROPERTY_NEW_VALUE;
    char event[32] = {};
    static_assert(sizeof(notice) <= sizeof(event));
    std::memcpy(event, &notice, sizeof(notice));
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, event);
    xcb_flush(m_connection);
}

bool X11WindowEvents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const bool synthetic = event->response_type & 0x80;
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY:
        propertyChanged(*reinterpret_cast<const xcb_property_notify_event_t*>(event), synthetic);
        break;
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
        // An unmap notice has the map notice's window fields.
        mappedOrUnmapped(*reinterpret_cast<const xcb_map_notify_event_t*>(event));
        break;
    case XCB_REPARENT_NOTIFY:
        reparented(*reinterpret_cast<const xcb_reparent_notify_event_t*>(event), synthetic);
        break;
    case XCB_CONFIGURE_NOTIFY:
        configured(*reinterpret_cast<const xcb_configure_notify_event_t*>(event), synthetic);
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        focusChanged(*reinterpret_cast<const xcb_focus_in_event_t*>(event),
                     (event->response_type & 0x7f) == XCB_FOCUS_OUT);
        break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        pointerCrossed(*reinterpret_cast<const xcb_enter_notify_event_t*>(event));
        break;
    case XCB_DESTROY_NOTIFY:
        destroyed(*reinterpret_cast<const xcb_destroy_notify_event_t*>(event));
        break;
    default:
        break;
    }
    return false;
}

void X11WindowEvents::propertyChanged(const xcb_property_notify_event_t& e, bool synthetic)
{
    if (synthetic)
        return;
    m_lastTime = e.time;
    if (e.window == m_window && (e.atom == m_wmState || e.atom == m_netWmState))
        readState();
}

void X11WindowEvents::mappedOrUnmapped(const xcb_map_notify_event_t& e)
{
    // Minimised or restored: WM_STATE and _NET_WM_STATE change about now.
    if (e.window != m_window || e.event != m_window)
        return;
    if (listen(true))
        recheck(m_wmState);
    readState();
}

void X11WindowEvents::reparented(const xcb_reparent_notify_event_t& e, bool synthetic)
{
    if (e.window != m_window || e.event != m_window)
        return;
    followFrame(e.parent);
    // A new frame comes with new frame extents.
    if (!synthetic && listen(true))
        recheck(m_frameExtents);
}

void X11WindowEvents::configured(const xcb_configure_notify_event_t& e, bool synthetic)
{
    if (m_frame && e.window == m_frame && e.event == m_frame) {
        // Restacking and resizing the frame tell nothing of a move.
        if (e.x != m_frameX || e.y != m_frameY) {
            m_frameX = e.x;
            m_frameY = e.y;
            if (m_frameMoved)
                m_frameMoved();
        }
        return;
    }
    // The window manager's own moves of the window inside its frame (not
    // the notices of a moved frame, which it sends itself) come with new
    // frame extents.
    if (!synthetic && e.window == m_window && e.event == m_window && listen(true))
        recheck(m_frameExtents);
}

void X11WindowEvents::focusChanged(const xcb_focus_in_event_t& e, bool out)
{
    if (e.event != m_window)
        return;
    // A window manager that moves a window holds the keyboard meanwhile; the
    // window loses the focus to the grab and has it back after.
    if (m_grabbed) {
        const bool taken = out && e.mode == XCB_NOTIFY_MODE_GRAB;
        m_grabbed(taken);
        // A keyboard move that ended where it began moved no frame.
        if (taken)
            m_keyboardMove.keyboardTaken();
        if (!out &&
            m_keyboardMove.keyboardBack(e.mode == XCB_NOTIFY_MODE_UNGRAB,
                                        e.detail == XCB_NOTIFY_DETAIL_ANCESTOR) &&
            m_frameMoved)
            m_frameMoved();
    }
    // A window minimised or restored by the user loses or takes the focus
    // about then, also where it stays mapped throughout.
    if (e.mode == XCB_NOTIFY_MODE_NORMAL || e.mode == XCB_NOTIFY_MODE_WHILE_GRABBED) {
        listen(true);
        readState();
    }
}

void X11WindowEvents::pointerCrossed(const xcb_enter_notify_event_t& e)
{
    if (e.mode == XCB_NOTIFY_MODE_GRAB &&
        (e.event == m_window || (m_topFrame && e.event == m_topFrame)))
        m_keyboardMove.pointerTaken();
}

void X11WindowEvents::destroyed(const xcb_destroy_notify_event_t& e)
{
    if (e.window != m_window)
        return;
    m_window = 0;
    m_frame = 0;
    m_state.reset();
    m_topFrame = 0;
    if (m_settle)
        m_settle->stop();
}
