// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IWindowEvents.h"
#include "platform/KeyboardMoveEnd.h"
#include "platform/MinimisedState.h"
#include "platform/X11WorkAreas.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

struct xcb_configure_notify_event_t;
struct xcb_connection_t;
struct xcb_destroy_notify_event_t;
struct xcb_enter_notify_event_t;
struct xcb_focus_in_event_t;
struct xcb_map_notify_event_t;
struct xcb_property_notify_event_t;
struct xcb_reparent_notify_event_t;
class X11WindowState;

// On X11: the top-level window selects property-change events only around
// the moments its window-manager state or frame can change (being taken on,
// each map and unmap, a move inside its frame) and for a short settling time
// after each, so its own title writes no longer come back to it every second.
// Qt learns WM_STATE, _NET_WM_STATE and _NET_FRAME_EXTENTS from those events;
// at each such moment it is handed a property-change notice of our own, so it
// reads the current values even where the change came before we listened.
// The window's minimised state is read from its properties by a connection
// of its own (X11WindowState), which nobody waits on. Elsewhere it does
// nothing.
class X11WindowEvents : public IWindowEvents, public QAbstractNativeEventFilter
{
public:
    X11WindowEvents();
    ~X11WindowEvents() override;
    X11WindowEvents(const X11WindowEvents&) = delete;
    X11WindowEvents& operator=(const X11WindowEvents&) = delete;

    void quietTopLevel(QWindow* window) override;
    bool pointerButtonDown(const QWidget* window) override;
    void flush() override;
    void titleWritten() override;
    // In X11FrameExtents.cpp.
    std::optional<QMargins> frameExtents(const QWidget* window) override;
    bool placesFrames() const override;
    QRect workArea(const QRect& monitor) override { return X11WorkAreas::Of(monitor); }
    void watchFrame(std::function<void()> moved, std::function<void(bool)> grabbed) override;
    void watchMinimised(std::function<void(bool)> changed) override;
    bool bringBack(QWindow* window) override;

    // The window manager's answers to a map, unmap or reframe arrive well
    // within this time.
    static constexpr int SettleMs = 1000;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // One step for each kind of event the filter follows; `synthetic`: sent
    // by a client, not by the server.
    void propertyChanged(const xcb_property_notify_event_t& event, bool synthetic);
    void mappedOrUnmapped(const xcb_map_notify_event_t& event);
    void reparented(const xcb_reparent_notify_event_t& event, bool synthetic);
    void configured(const xcb_configure_notify_event_t& event, bool synthetic);
    void focusChanged(const xcb_focus_in_event_t& event, bool out);
    void pointerCrossed(const xcb_enter_notify_event_t& event);
    void destroyed(const xcb_destroy_notify_event_t& event);
    // False when the window is gone.
    bool listen(bool on);
    void recheck(std::uint32_t atom);
    std::uint32_t atom(const char* name);
    // Hears the configure notices of the window manager's frame around the
    // window (its parent, when that is not the root).
    void followFrame(std::uint32_t parent);
    // Reads the window's state afresh; Qt rereads it too when it changed.
    void readState();
    // Reads it when the quiet connection heard a change.
    void pollState();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_wmState = 0;
    std::uint32_t m_frameExtents = 0;
    std::uint32_t m_netWmState = 0;
    std::unique_ptr<X11WindowState> m_state;
    MinimisedState m_minimised;
    std::function<void(bool)> m_minimisedChanged;
    bool m_readingState = false;
    bool m_readAgain = false;
    std::uint32_t m_root = 0;
    std::uint32_t m_frame = 0;
    // The outermost of the window manager's windows around ours (the frame
    // itself, or one that holds it): where it grabs the pointer for a move.
    std::uint32_t m_topFrame = 0;
    KeyboardMoveEnd m_keyboardMove;
    std::int32_t m_frameX = 0;
    std::int32_t m_frameY = 0;
    std::function<void()> m_frameMoved;
    std::function<void(bool)> m_grabbed;
    // The latest server time seen, for the notices we hand Qt.
    std::uint32_t m_lastTime = 0;
    // Parented to the Qt application, which outlives this service; while it
    // is there, so is the filter.
    QPointer<QTimer> m_settle;
    int m_titlesSinceRoundTrip = 0;
};
