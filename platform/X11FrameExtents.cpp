// SPDX-License-Identifier: MIT
#include "platform/X11WindowEvents.h"

#include "platform/X11Requests.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// A window manager that offers to tell the frame of a window it has not
// framed yet answers within a few milliseconds; one that says it does and
// never answers costs the first showing no more than this.
constexpr int AnswerWaitMs = 250;
constexpr unsigned long PollSleepUs = 2000;

std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
        &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    std::optional<QMargins> found;
    if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // Left, right, top, bottom.
        found = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return found;
}

bool supportedByWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t what)
{
    const xcb_atom_t supported = X11Requests::Atom(connection, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    if (!reply)
        return false;
    bool found = false;
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n && !found; ++i)
            found = atoms[i] == what;
    }
    std::free(reply);
    return found;
}

} // namespace

std::optional<QMargins> X11WindowEvents::frameExtents(const QWidget* window)
{
    if (!window || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    const QWindow* handle = window->windowHandle();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!handle || !handle->handle() || !x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(handle->winId());
    const xcb_atom_t extents = X11Requests::Atom(connection, "_NET_FRAME_EXTENTS");
    if (std::optional<QMargins> known = readExtents(connection, id, extents))
        return known;

    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return std::nullopt;
    const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    // A mapped window's frame is there to be read, or there is none.
    if (mapped)
        return std::nullopt;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_window_t root = tree->root;
    std::free(tree);
    const xcb_atom_t request = X11Requests::Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!supportedByWindowManager(connection, root, request))
        return std::nullopt;

    // The window manager sets _NET_FRAME_EXTENTS on the unmapped window as it
    // would frame it. Qt's own thread reads the connection's events, so the
    // property is polled rather than its change notice awaited.
    X11Requests::AskWindowManager(connection, root, id, request, {});
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    do {
        if (std::optional<QMargins> answer = readExtents(connection, id, extents))
            return answer;
        QThread::usleep(PollSleepUs);
    } while (waited.elapsed() < AnswerWaitMs);
    return std::nullopt;
}
