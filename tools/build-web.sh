#!/usr/bin/env bash
# Builds the game's web page from this checkout:
#   tools/build-web.sh [BUILD_DIR]     (default build-web/)
# Installs what it needs from Debian when missing (emscripten, which
# brings python3 and node, optipng, webp, terser, minify, gettext for
# the catalogs, cmake and make; through sudo when not root), configures
# BUILD_DIR with emcmake, builds the game to
# WebAssembly and puts the page together in BUILD_DIR/site/: index.html
# beside every file it loads. Nothing is fetched at build time: the SDL
# 1.2 of Emscripten's own runtime is the one used. Prints the site's path
# last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-web}")"

missing=()
for package in emscripten optipng webp terser minify gettext cmake make; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The site's folders get the umask's modes: every reader may open them,
# whoever builds (and so the same folder from every build).
umask 022

# emcc's JavaScript optimizer needs acorn, which Debian keeps in its own
# node module folder; a node that is not Debian's does not look there.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "$build/site"
