#!/usr/bin/env bash
# Installs the Debian packages that building, testing or playing needs.
#   tools/install-deps.sh          everything: build, tests, benchmarks, picture tools
#   tools/install-deps.sh --play   only what building and starting the game needs
# Packages already present are left alone; runs apt-get through sudo when
# not root.
set -euo pipefail

play_packages=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libx11-dev)
test_packages=(libgtest-dev xvfb xdotool imagemagick x11-utils libx11-dev libxtst-dev
               clang libclang-rt-14-dev valgrind libbenchmark-dev libsdl-ttf2.0-dev
               libcairo2-dev libfreetype-dev fonts-dejavu-core)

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
