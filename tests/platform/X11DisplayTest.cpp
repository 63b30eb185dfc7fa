// SPDX-License-Identifier: MIT
#include "platform/X11Display.h"

#include <gtest/gtest.h>

namespace {

// What a Wayland session asks of Qt becomes XWayland; any other choice is
// the user's and reaches Qt as it was written.
TEST(X11Display, PlatformForWhatTheEnvironmentAsks)
{
    const struct
    {
        const char* asked;
        const char* given;
    } cases[] = {
        {"", "xcb"},
        {"wayland", "xcb"},
        {"wayland;xcb", "xcb"},
        {"xcb;wayland", "xcb"},
        {"wayland-egl;wayland", "xcb"},
        {" wayland ; ", "xcb"},
        {"wayland:foo=1", "xcb"},
        {"wayland;xcb:foo=1", "xcb:foo=1"},
        {"wayland;offscreen", "xcb;offscreen"},
        {"eglfs;wayland", "eglfs;xcb"},
        {"xcb", "xcb"},
        {"offscreen", "offscreen"},
        {"minimal", "minimal"},
        {"linuxfb:fb=/dev/fb1", "linuxfb:fb=/dev/fb1"},
        {"nonesuch", "nonesuch"},
        // Not a Wayland plugin, only a name that contains the word.
        {"mywayland", "mywayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(X11Display::PlatformFor(c.asked), QByteArray(c.given));
    }
}

TEST(X11Display, X11IsWhatQtTriesFirst)
{
    EXPECT_TRUE(X11Display::IsX11("xcb"));
    EXPECT_TRUE(X11Display::IsX11("xcb:foo=1;offscreen"));
    EXPECT_FALSE(X11Display::IsX11("offscreen;xcb"));
    EXPECT_FALSE(X11Display::IsX11("xcbx"));
}

} // namespace
