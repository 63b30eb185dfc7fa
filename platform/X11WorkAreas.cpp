// SPDX-License-Identifier: MIT
#include "platform/X11WorkAreas.h"

#include "platform/X11Requests.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

// Last: its macros (None, Bool, Status) would rename Qt's.
#include <X11/Xlib.h>

namespace X11WorkAreas {

namespace {

// Works out which part of a monitor the panels leave free. Of() first looks for the window
// manager's own per-monitor areas and picks one with FromMonitorWorkAreas(); failing that, it
// lists the docks, reads their struts and has FromStruts() trim the monitor. Those two functions
// and StrutFrom() only calculate, while Server carries the property requests. Rectangles from
// property values are built here from inclusive corners in 64 bits, and reversed corners give an
// empty one.
QRect strip(qint64 x1, qint64 y1, qint64 x2, qint64 y2)
{
    // Values beyond any screen are cut to it, so that int holds them.
    if (x2 < x1 || y2 < y1)
        return QRect();
    // A right strut of 5000 on a screen 1920 wide starts at -3080, which becomes -1: still outside
    // the screen, so comparisons with a monitor's edges come out the same.
    auto cut = [](qint64 v) { return int(std::clamp<qint64>(v, -1, 1 << 30)); };
    return QRect(QPoint(cut(x1), cut(y1)), QPoint(cut(x2), cut(y2)));
}

} // namespace

std::optional<Strut> StrutFrom(const QList<quint32>& values, const QSize& screen)
{
    Strut s;
    if (values.size() >= 12) {
        // Filled by position, so the order of Strut's fields must stay that of the property's
        // values.
        s = {values[0], values[1], values[2], values[3], values[4],  values[5],
             values[6], values[7], values[8], values[9], values[10], values[11]};
    } else if (values.size() >= 4) {
        // The ends are inclusive: on a 1920x1080 screen the side strips run from 0 to 1079, the
        // top and bottom ones from 0 to 1919.
        const qint64 lastX = screen.width() - 1;
        const qint64 lastY = screen.height() - 1;
        s = {values[0], values[1], values[2], values[3], 0, lastY, 0, lastY, 0, lastX, 0, lastX};
    } else {
        return std::nullopt;
    }
    return s;
}

QRect FromStruts(const QRect& monitor, const QSize& screen, const QList<Strut>& struts)
{
    const qint64 w = screen.width();
    const qint64 h = screen.height();
    // Strips are compared with the whole monitor while only this copy shrinks, so the order of the
    // struts does not matter and the deepest on each side wins.
    QRect area = monitor;
    for (const Strut& s : struts) {
        if (s.left > 0) {
            // With monitors at x 0 to 1919 and 1920 to 3839, a 40 pixel panel on the left of the
            // second has left = 1960, a strip from 0 to 1959. The second monitor's area then
            // starts at 1960; on the first, 1959 is not less than 1919, so it stays whole.
            const QRect r = strip(0, s.leftStartY, s.left - 1, s.leftEndY);
            if (r.intersects(monitor) && r.right() < monitor.right())
                area.setLeft(std::max(area.left(), r.right() + 1));
        }
        if (s.right > 0) {
            const QRect r = strip(w - s.right, s.rightStartY, w - 1, s.rightEndY);
            if (r.intersects(monitor) && r.left() > monitor.left())
                area.setRight(std::min(area.right(), r.left() - 1));
        }
        if (s.top > 0) {
            const QRect r = strip(s.topStartX, 0, s.topEndX, s.top - 1);
            if (r.intersects(monitor) && r.bottom() < monitor.bottom())
                area.setTop(std::max(area.top(), r.bottom() + 1));
        }
        if (s.bottom > 0) {
            // Depth counts up from the screen's bottom, even under a shorter monitor: on a screen
            // 1440 high, a 40 pixel panel at the foot of a monitor 1080 high has bottom = 400. The
            // strip starts at 1040 and the area ends at 1039.
            const QRect r = strip(s.bottomStartX, h - s.bottom, s.bottomEndX, h - 1);
            if (r.intersects(monitor) && r.top() > monitor.top())
                area.setBottom(std::min(area.bottom(), r.top() - 1));
        }
    }
    return area;
}

QRect FromMonitorWorkAreas(const QRect& monitor, const QList<quint32>& values)
{
    QRect best;
    qint64 bestOverlap = 0;
    // An incomplete group of four at the end is ignored.
    for (qsizetype i = 0; i + 3 < values.size(); i += 4) {
        // Widened before adding, since the sum of two 32-bit values could wrap. A width or height
        // of 0 puts the far corner before the near one and yields an empty rectangle.
        const QRect r = strip(values[i], values[i + 1], qint64(values[i]) + values[i + 2] - 1,
                              qint64(values[i + 1]) + values[i + 3] - 1) &
                        monitor;
        const qint64 overlap = qint64(r.width()) * r.height();
        // The largest overlap wins, and the earlier of two equal ones. Areas of other monitors are
        // empty once cut to this one.
        if (!r.isEmpty() && overlap > bestOverlap) {
            best = r;
            bestOverlap = overlap;
        }
    }
    return best;
}

namespace {

// Splits a property read into ask() and answer(), so that callers can send many requests before
// they wait for the first reply. It borrows the connection and never closes it.
class Server
{
public:
    explicit Server(xcb_connection_t* connection) : m_connection(connection) {}

    xcb_atom_t atom(const char* name) { return X11Requests::Atom(m_connection, name, true); }

    xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        // The length counts 32-bit units, so at most 4096 values come back.
        return xcb_get_property(m_connection, 0, window, property, type, 0, 4096);
    }

    QList<quint32> answer(xcb_get_property_cookie_t cookie)
    {
        const std::vector<std::uint32_t> values = X11Requests::Values32(m_connection, cookie);
        return QList<quint32>(values.begin(), values.end());
    }

private:
    xcb_connection_t* m_connection;
};

} // namespace

namespace {

// The monitor's work area as the window manager publishes it per desktop,
// or an empty rectangle.
QRect PublishedWorkArea(Server& server, xcb_window_t root, const QRect& monitor)
{
    // Only while the window manager says it keeps them: one that went may
    // have left them behind.
    const xcb_atom_t kept = server.atom("_GTK_WORKAREAS");
    const bool publishes =
        kept && server.answer(server.ask(root, server.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM))
                    .contains(kept);
    if (!publishes)
        return {};
    const QList<quint32> desktop =
        server.answer(server.ask(root, server.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL));
    // Without a current desktop the first one, 0, is assumed; desktop 2 reads _GTK_WORKAREAS_D2.
    const QByteArray workAreas =
        "_GTK_WORKAREAS_D" + QByteArray::number(desktop.isEmpty() ? 0 : desktop[0]);
    const xcb_atom_t published = server.atom(workAreas.constData());
    if (!published)
        return {};
    return FromMonitorWorkAreas(monitor,
                                server.answer(server.ask(root, published, XCB_ATOM_CARDINAL)));
}

// The docks among the window manager's clients; none when it lists no
// clients, so the caller can fall back.
std::optional<std::vector<xcb_window_t>> Docks(Server& server, xcb_window_t root)
{
    const xcb_atom_t type = server.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = server.atom("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t clientList = server.atom("_NET_CLIENT_LIST");
    if (!clientList || !type || !dock)
        return std::nullopt;
    const QList<quint32> clients = server.answer(server.ask(root, clientList, XCB_ATOM_WINDOW));
    // Having no list differs from having no docks: this makes Of() return an empty rectangle,
    // while an empty vector makes it return the whole monitor.
    if (clients.isEmpty())
        return std::nullopt;
    // All questions of a round go out before the first answer is read.
    std::vector<xcb_get_property_cookie_t> types;
    types.reserve(std::size_t(clients.size()));
    for (const quint32 client : clients)
        types.push_back(server.ask(client, type, XCB_ATOM_ATOM));
    std::vector<xcb_window_t> docks;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Answers are read in the order asked, so types[i] belongs to clients[i]. A window may
        // list several types, and dock counts at any place among them.
        if (server.answer(types[i]).contains(dock))
            docks.push_back(clients[qsizetype(i)]);
    }
    return docks;
}

QList<Strut> DockStruts(Server& server, const std::vector<xcb_window_t>& docks, const QSize& size)
{
    const xcb_atom_t partial = server.atom("_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strut = server.atom("_NET_WM_STRUT");
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    asked.reserve(docks.size());
    for (const xcb_window_t window : docks) {
        asked.emplace_back(server.ask(window, partial, XCB_ATOM_CARDINAL),
                           server.ask(window, strut, XCB_ATOM_CARDINAL));
    }
    QList<Strut> struts;
    for (const auto& [partialCookie, strutCookie] : asked) {
        QList<quint32> values = server.answer(partialCookie);
        // Collected even when the 12 values suffice, as xcb would otherwise keep the unread reply.
        const QList<quint32> whole = server.answer(strutCookie);
        // A partial strut with too few values counts as missing. If the plain one has fewer than 4
        // as well, StrutFrom() gives nothing and the dock reserves no space.
        if (values.size() < 12)
            values = whole;
        if (const std::optional<Strut> s = StrutFrom(values, size))
            struts.append(*s);
    }
    return struts;
}

} // namespace

QRect Of(const QRect& monitor)
{
    auto* x11 = X11Requests::Application();
    if (!x11 || !x11->connection() || !x11->display())
        return {};
    xcb_connection_t* connection = x11->connection();
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the display's default screen; stopping while one screen remains keeps the iterator
    // from running past the last.
    for (int i = DefaultScreen(x11->display()); i > 0 && roots.rem > 1; --i)
        xcb_screen_next(&roots);
    const xcb_screen_t* screen = roots.data;
    if (!screen)
        return {};
    const xcb_window_t root = screen->root;
    const QSize size(screen->width_in_pixels, screen->height_in_pixels);
    Server server(connection);

    const QRect published = PublishedWorkArea(server, root, monitor);
    if (!published.isEmpty())
        return published;
    const std::optional<std::vector<xcb_window_t>> docks = Docks(server, root);
    if (!docks)
        return {};
    return FromStruts(monitor, size, DockStruts(server, *docks, size));
}

} // namespace X11WorkAreas
