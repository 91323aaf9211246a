#!/usr/bin/env bash
# Installs what building, running and testing QuorlX needs on Debian 12.
# Does nothing when everything is there already.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-ttf-dev libx11-dev libwayland-dev fonts-liberation2
  # The headers of the speech library and of D-Bus (for the screen
  # reader's state): the game loads the libraries itself, and only when
  # it is to speak.
  libspeechd-dev libdbus-1-dev
  libgtest-dev googletest
  dpkg-dev
)
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--bench" ]; then
  packages+=(xvfb openbox xdotool x11-utils x11-xserver-utils x11-apps imagemagick sox python3)
  # The package test: checking the package, its desktop entry and metainfo.
  packages+=(lintian desktop-file-utils appstream file procps)
  # The keeper's service run by hand (systemd-socket-activate, no service
  # manager needed) and its units checked (systemd-analyze).
  packages+=(systemd)
  # The package under a real systemd as PID 1: a Debian 12 root made by
  # mmdebstrap, booted by systemd-nspawn.
  packages+=(mmdebstrap systemd-container)
  # The web page: emscripten builds it, Chromium plays it through its driver,
  # Firefox through its own WebDriver BiDi (a websocket), WebKitGTK's
  # MiniBrowser through WebKitWebDriver.
  packages+=(emscripten chromium chromium-driver python3-selenium)
  packages+=(firefox-esr python3-websockets webkit2gtk-driver)
  # The pre-compressed .br files of the page, beside its .gz files.
  packages+=(brotli)
  # The fuzzers of the fault suite: clang's libFuzzer and sanitizers.
  packages+=(clang libclang-rt-14-dev)
  # A session bus and a sound server of each test's own, and their monitors.
  packages+=(dbus pulseaudio pulseaudio-utils)
  # The window under a headless Wayland compositor: sway, its screenshots, a
  # virtual keyboard, and Mesa's OpenGL on the processor, which SDL draws a
  # Wayland window with where there is no graphics card; weston, whose
  # headless compositor has no seat.
  packages+=(sway grim wtype libegl-mesa0 libgl1-mesa-dri weston)
  # The end-to-end tests' virtual controller types keys beside its buttons.
  packages+=(libxtst-dev)
  # A speech server of the speech test's own, whose output module records,
  # and the accessibility bus's state of a screen reader, played by Python.
  packages+=(speech-dispatcher python3-dbus python3-gi)
  # The desktop's input method, driven by a small engine of the
  # composition test's own (in Python, through its introspection data).
  packages+=(ibus gir1.2-ibus-1.0)
fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev libxtst-dev libxext-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
