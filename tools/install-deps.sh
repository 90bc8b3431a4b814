#!/usr/bin/env bash
# Installs the Debian packages that building, testing or playing needs.
#   tools/install-deps.sh          everything: build, tests, benchmarks, picture tools
#   tools/install-deps.sh --play   only what building and starting the game needs
# Packages already present are left alone; runs apt-get through sudo when
# not root.
set -euo pipefail

# gettext's msgfmt compiles the game's catalogs (po/) and merges their
# translations into the menu entry and the metainfo, in every build.
# libspeechd-dev gives the header of speech-dispatcher's client library,
# which --speak loads at run time: a game built without it has no speech.
# It brings GLib's development files to the build machine only; the game
# never links either.
play_packages=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libx11-dev libwayland-dev
               libspeechd-dev gettext)
# clang and libclang-rt-dev name each release's default clang (14 on
# Debian 12, 19 on Debian 13). debootstrap makes the other releases' roots
# for the tests. sway, grim and the Wayland development packages are the
# end-to-end tests' Wayland rig (ZORVIK_WAYLAND_TESTS): the compositor,
# its pictures, and what the input client is built with (wayland-scanner
# is in libwayland-bin); jq reads sway's window tree. diffoscope-minimal
# shows where two builds that should be the same differ. emscripten,
# optipng, webp (cwebp), terser and minify build the web page, which the
# end-to-end tests play in chromium over its DevTools protocol (JSON read
# with nlohmann-json3-dev), served by python3's http.server. xrdb
# (x11-xserver-utils) gives the end-to-end tests' X server the resources
# of a HiDPI desktop. speech-dispatcher is the service the speech tests start
# of their own, its generic output module writing to a file and its audio
# to ALSA's null device (speech-dispatcher-audio-plugins, which it
# brings), so that no sound card is needed. firefox-esr and
# WebKitGTK's WebDriver play the web page in Gecko (through its Remote
# Agent's WebDriver BiDi) and in WebKit (WebKitWebDriver and the
# MiniBrowser it drives), beside Chromium. locales holds the sources
# that the speech tests make a German and a Swedish locale from
# (localedef, in their own folder). orca reads the page aloud in
# Firefox and Chromium, on a D-Bus session bus of the test's own
# (dbus-daemon) where at-spi2-core starts the accessibility bus, in a
# process namespace of its own (unshare, of util-linux). git gives the
# package's build the time of the checkout's last commit.
test_packages=(libgtest-dev xvfb xdotool imagemagick x11-utils x11-xserver-utils libx11-dev
               libxtst-dev sway grim jq libwayland-dev libwayland-bin libxkbcommon-dev
               clang libclang-rt-dev valgrind libbenchmark-dev libsdl-ttf2.0-dev
               libcairo2-dev libfreetype-dev fonts-dejavu-core debootstrap
               file lintian appstream desktop-file-utils piuparts diffoscope-minimal
               emscripten optipng webp terser minify chromium python3 nlohmann-json3-dev
               speech-dispatcher firefox-esr locales orca at-spi2-core dbus-daemon util-linux
               git)
# Installed where the release has them. libsdl1.2-compat is the SDL 1.2 on
# SDL 2: on Debian 12 it goes beside the classic library, for the tests'
# second run; on Debian 13 it is the one SDL 1.2 anyway, and Debian
# testing has it only as libsdl1.2debian, which libsdl1.2-dev brings.
# WebKitGTK's WebDriver is webkit2gtk-driver on Debian 12 and 13 and
# webkitgtk-webdriver on Debian testing, whose root plays the page in
# its Chromium alone: each release installs the name it has.
test_packages_where_available=(libsdl1.2-compat webkit2gtk-driver webkitgtk-webdriver)

packages=("${play_packages[@]}")
optional=()
if [ "${1:-}" != "--play" ]; then
    packages+=("${test_packages[@]}")
    optional+=("${test_packages_where_available[@]}")
fi

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Whether apt's lists, as they stand, offer the package.
offered() {
    local candidate
    candidate=$(apt-cache policy "$1" 2>/dev/null | awk '$1 == "Candidate:" { print $2 }')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
missing_optional=()
for package in "${optional[@]}"; do
    installed "$package" || missing_optional+=("$package")
done
# With every package there but the optional ones this release does not
# have, there is nothing to do: no lists fetched, no lock taken.
if [ ${#missing[@]} -eq 0 ]; then
    offered_optional=0
    for package in "${missing_optional[@]}"; do
        ! offered "$package" || offered_optional=1
    done
    [ "$offered_optional" -eq 1 ] || exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
for package in "${missing_optional[@]}"; do
    ! offered "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] || "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
