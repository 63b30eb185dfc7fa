// SPDX-License-Identifier: MIT
#include "platform/X11WindowState.h"

#include "platform/X11Requests.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Reads one window's minimised state over a private X connection. The constructor opens the
// connection and selects property changes; stateTouched() drains the queued events and says
// whether a state property was among them, and read() fetches the current values. serverTime()
// takes events from the same queue while it waits, so it leaves a state change it meets in
// m_touched for the next stateTouched(). If connecting fails, m_connection stays null and these
// three return at once with a default answer.
constexpr std::uint32_t IconicState = 3;
constexpr std::uint32_t NormalState = 1;
constexpr std::uint32_t WithdrawnState = 0;

} // namespace

X11WindowState::X11WindowState(const char* display, std::uint32_t window) : m_window(window)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even on failure, which still has to be released.
        // m_connection stays null, and the other methods test for that.
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_wmState = atom("WM_STATE");
    m_netWmState = atom("_NET_WM_STATE");
    m_hidden = atom("_NET_WM_STATE_HIDDEN");
    m_timeProbe = atom("_VORNIC_TIME_PROBE");
    // Event masks are each client's own: the program's connection keeps
    // the quiet mask it has.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The checked form waits for the server's verdict, so an error for a window already gone is
    // freed here. Left in the event queue, it would make serverTime() give up.
    std::free(xcb_request_check(
        m_connection,
        xcb_change_window_attributes_checked(m_connection, m_window, XCB_CW_EVENT_MASK, &mask)));
}

X11WindowState::~X11WindowState()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t X11WindowState::atom(const char* name)
{
    return X11Requests::Atom(m_connection, name);
}

bool X11WindowState::touchesState(const void* event) const
{
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    // The top bit only marks an event another client sent; masked off, such a notice counts too.
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notice = static_cast<const xcb_property_notify_event_t*>(event);
    return notice->window == m_window &&
           (notice->atom == m_wmState || notice->atom == m_netWmState);
}

bool X11WindowState::stateTouched()
{
    if (!m_connection)
        return false;
    bool touched = std::exchange(m_touched, false);
    // The loop runs on after the first match, so that the queue is emptied and old notices do not
    // count again next time.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        touched = touched || touchesState(event);
        std::free(event);
    }
    return touched;
}

MinimisedState::Reading X11WindowState::read()
{
    MinimisedState::Reading reading;
    if (!m_connection)
        return reading;
    // Asked together: one round trip.
    const xcb_get_property_cookie_t wmState =
        xcb_get_property(m_connection, 0, m_window, m_wmState, m_wmState, 0, 2);
    const xcb_get_property_cookie_t netWmState =
        xcb_get_property(m_connection, 0, m_window, m_netWmState, XCB_ATOM_ATOM, 0, 64);
    const xcb_get_window_attributes_cookie_t attributes =
        xcb_get_window_attributes(m_connection, m_window);

    // An empty answer leaves wmState at its default; a value other than the three known ones
    // becomes Absent.
    if (const std::vector<std::uint32_t> values = X11Requests::Values32(m_connection, wmState);
        !values.empty()) {
        const std::uint32_t value = values.front();
        reading.wmState = value == IconicState      ? MinimisedState::WmState::Iconic
                          : value == NormalState    ? MinimisedState::WmState::Normal
                          : value == WithdrawnState ? MinimisedState::WmState::Withdrawn
                                                    : MinimisedState::WmState::Absent;
    }
    const std::vector<std::uint32_t> atoms = X11Requests::Values32(m_connection, netWmState);
    reading.hidden = std::find(atoms.begin(), atoms.end(), m_hidden) != atoms.end();
    xcb_generic_error_t* error = nullptr;
    // For a window that is gone the reply is null and the error is set, so mapped keeps its
    // default. Both are ours to free, and free() accepts null.
    if (xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(m_connection, attributes, &error)) {
        reading.mapped = reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
    }
    std::free(error);
    return reading;
}

std::uint32_t X11WindowState::serverTime()
{
    if (!m_connection)
        return 0;
    // Appending nothing changes nothing but is announced, with the time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_timeProbe,
                        XCB_ATOM_CARDINAL, 32, 0, nullptr);
    // Waiting for an event does not send queued requests: without the flush the loop could wait
    // for a notice nobody was asked for.
    xcb_flush(m_connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        const bool probe = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                           notice->window == m_window && notice->atom == m_timeProbe;
        const std::uint32_t time = notice->time;
        // An error: the window is gone.
        const bool failed = event->response_type == 0;
        // The event is consumed here, so a state change has to be remembered or stateTouched()
        // would miss it.
        m_touched = m_touched || touchesState(event);
        std::free(event);
        if (probe)
            return time;
        if (failed)
            return 0;
    }
    // The wait returns null only when the connection itself has broken.
    return 0;
}
