#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing Vornic
# need; packages already installed are skipped.
set -eu

PACKAGES="
cmake ninja-build g++ make pkg-config binutils python3
qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins libgl-dev
libcanberra-dev libxcb1-dev libx11-dev libdbus-1-dev
googletest libgtest-dev libgmock-dev
fonts-liberation fonts-dejavu-core
xvfb openbox xdotool x11-utils x11-apps x11-xserver-utils imagemagick
mutter kwin-x11 kwin-wayland weston xwayland xfwm4 metacity icewm qt6-wayland gnome-shell
dbus-daemon dbus-bin python3-dbus python3-gi at-spi2-core python3-pyatspi
orca speech-dispatcher speech-dispatcher-audio-plugins python3-speechd
acl appstream clang-format clang-tidy
clang libclang-rt-14-dev
"
[ "${VORNIC_MINIMAL_DEPS:-}" = 1 ] && PACKAGES=$(echo "$PACKAGES" | grep -v clang)

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi
echo "install-deps: installing$missing"
$SUDO apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
