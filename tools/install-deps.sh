#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Packages already present are left alone, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libgtk-3-dev libgtk-layer-shell-dev libwayland-dev
  fonts-dejavu-core
)

# The desktop end-to-end tests: a virtual X server, a compositor, a tray host,
# pointer automation, window inspection and screenshots; for placement, Xorg's
# dummy driver (two monitors) and a window manager that honours struts; and
# the desktops people run, Xfce, KDE Plasma and GNOME, whose window managers
# differ from the stand-ins in ways that matter.
if [[ ${VELMORANT_DESKTOP_TESTS:-1} == 1 ]]; then
  packages+=(xvfb xauth picom xcompmgr trayer xdotool x11-utils x11-xserver-utils imagemagick
             x11-apps xserver-xorg-core xserver-xorg-video-dummy openbox faketime
             dbus-daemon python3-gi sway grim wayvnc waybar xwayland lintian appstream
             xfwm4 xfce4-panel xfdesktop4 xfconf wmctrl
             kwin-x11 kwin-wayland qtwayland5 kwayland-integration plasma-integration
             plasma-workspace plasma-desktop qdbus-qt5 breeze
             gnome-shell gnome-shell-extension-appindicator adwaita-icon-theme)
fi

# The clang build, and the Windows build: the mingw-w64 cross compiler and
# resource compiler, GoogleTest's sources to build for Windows, NSIS for the
# installer, and Wine to run the Windows tests (about 1.4 GB the first time).
if [[ ${VELMORANT_WINDOWS_TESTS:-1} == 1 ]]; then
  packages+=(clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
             mingw-w64-tools googletest wine wine64 nsis)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
