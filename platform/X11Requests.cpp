// SPDX-License-Identifier: MIT
#include "platform/X11Requests.h"

#include <cstdlib>
#include <cstring>

namespace X11Requests {

// Turns X replies into plain values: the calls that wait for one free it here and report failure
// as XCB_ATOM_NONE or an empty list. Application supplies the connection, checking the platform
// name before it asks for the X11 interface. AskWindowManager waits for nothing; its event is only
// queued until the caller flushes or a later request waits for its reply.
QNativeInterface::QX11Application* Application()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, onlyIfExists, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<std::uint32_t> Values32(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes make 4 values. A property of another type arrives with
        // its own format but no data, which leaves the list empty.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::vector<std::uint32_t> Values32(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type, std::uint32_t length)
{
    // The protocol counts this length in 32-bit units, so it is the number of values, and longer
    // properties are cut there. The first 0 keeps the property from being deleted.
    return Values32(connection, xcb_get_property(connection, 0, window, property, type, 0, length));
}

void AskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                      xcb_atom_t type, std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    int i = 0;
    for (std::uint32_t value : data) {
        // A client message of format 32 holds five values; further ones are dropped, and slots not
        // given stay zero.
        if (i == 5)
            break;
        message.data.data32[i++] = value;
    }
    // xcb_send_event takes the event as 32 bytes.
    char event[32] = {};
    static_assert(sizeof(message) <= sizeof(event));
    std::memcpy(event, &message, sizeof(message));
    // Window managers select these two masks on the root window, which is how the event reaches
    // them.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   event);
}

} // namespace X11Requests
