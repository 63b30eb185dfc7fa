// SPDX-License-Identifier: MIT
#include "platform/X11WindowEvents.h"

#include "platform/X11Requests.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A window manager that offers to tell the frame of a window it has not
// framed yet answers within a few milliseconds; one that says it does and
// never answers costs the first showing no more than this.
constexpr int AnswerWaitMs = 250;
constexpr unsigned long PollSleepUs = 2000;

std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents)
{
    const std::vector<std::uint32_t> v =
        X11Requests::Values32(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4)
        return std::nullopt;
    // Left, right, top, bottom.
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

bool supportedByWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t what)
{
    const std::vector<std::uint32_t> atoms = X11Requests::Values32(
        connection, root, X11Requests::Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(atoms.begin(), atoms.end(), what) != atoms.end();
}

} // namespace

std::optional<QMargins> X11WindowEvents::frameExtents(const QWidget* window)
{
    auto* x11 = X11Requests::Application();
    const QWindow* handle = window ? window->windowHandle() : nullptr;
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
