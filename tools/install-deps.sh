#!/usr/bin/env bash
# Installs the Debian packages that building, testing or playing needs.
#   tools/install-deps.sh          everything: build, tests, benchmarks, picture tools
#   tools/install-deps.sh --play   only what building and starting the game needs
# Packages already present are left alone; runs apt-get through sudo when
# not root.
set -euo pipefail

play_packages=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libx11-dev)
# clang and libclang-rt-dev name each release's default clang (14 on
# Debian 12, 19 on Debian 13). libsdl1.2-compat is the SDL 1.2 on SDL 2:
# on Debian 12 it goes beside the classic library, for the tests' second
# run; on Debian 13 it is the one SDL 1.2 anyway. debootstrap makes the
# other release's root for the tests. sway, grim and the Wayland
# development packages are the end-to-end tests' Wayland rig
# (ZORVIK_WAYLAND_TESTS): the compositor, its pictures, and what the
# input client is built with (wayland-scanner is in libwayland-bin); jq
# reads sway's window tree.
test_packages=(libgtest-dev xvfb xdotool imagemagick x11-utils libx11-dev libxtst-dev
               sway grim jq libwayland-dev libwayland-bin libxkbcommon-dev
               clang libclang-rt-dev valgrind libbenchmark-dev libsdl-ttf2.0-dev
               libcairo2-dev libfreetype-dev fonts-dejavu-core
               libsdl1.2-compat debootstrap
               file lintian appstream desktop-file-utils piuparts)

packages=("${play_packages[@]}")
[ "${1:-}" = "--play" ] || packages+=("${test_packages[@]}")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
