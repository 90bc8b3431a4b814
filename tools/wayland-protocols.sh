#!/usr/bin/env bash
# Puts the two protocol descriptions that the end-to-end tests' Wayland
# input client is built from into a folder, taken from Debian's packages
# without installing them:
#   tools/wayland-protocols.sh FOLDER
# leaves FOLDER/virtual-keyboard-unstable-v1.xml and
# FOLDER/wlr-virtual-pointer-unstable-v1.xml. Debian 13 and later ship
# both in the Rust crates' source packages (…-misc-dev, …-wlr-dev). Debian
# 12 has only the pointer's (in librust-wayland-protocols-dev); the
# keyboard's comes from the wlroots source package there, fetched through
# an apt set-up of this script's own, so the machine's apt stays as it is.
# Needs apt-get and Debian's package archive; never root.
set -euo pipefail

dest=${1:?usage: tools/wayland-protocols.sh FOLDER}
keyboard=virtual-keyboard-unstable-v1.xml
pointer=wlr-virtual-pointer-unstable-v1.xml
[ -s "$dest/$keyboard" ] && [ -s "$dest/$pointer" ] && exit 0

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

fail() { echo "wayland-protocols.sh: $*" >&2; exit 1; }

# The crates name the keyboard's file after its interface.
find_one() { find "$scratch/tree" -name "$1" -print -quit; }

unpack() {
    for deb in "$@"; do dpkg-deb -x "$deb" tree; done
}

# The mirror and release the machine's own apt uses, for the source fetch.
machine_mirror() {
    grep -rhoE '^(URIs:[[:space:]]*|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)https?://[^[:space:]]+/debian/?' \
        /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
        grep -oE 'https?://[^[:space:]]+' | head -n 1
}

wlroots_keyboard() {
    local mirror codename
    mirror=$(machine_mirror) || true
    [ -n "$mirror" ] || fail "no Debian mirror in the machine's apt sources"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p apt/lists/partial apt/cache/archives/partial apt/parts
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename main" \
        >apt/sources.list
    local options=(-o "Dir::Etc::SourceList=$scratch/apt/sources.list"
                   -o "Dir::Etc::SourceParts=$scratch/apt/parts"
                   -o "Dir::State::Lists=$scratch/apt/lists"
                   -o "Dir::Cache=$scratch/apt/cache"
                   -o Debug::NoLocking=1 -q)
    apt-get "${options[@]}" update >apt.log 2>&1 || fail "apt-get update: $(tail -n 3 apt.log)"
    apt-get "${options[@]}" source --download-only wlroots >>apt.log 2>&1 ||
        fail "apt-get source wlroots: $(tail -n 3 apt.log)"
    mkdir -p tree
    tar -xf wlroots_*.orig.tar.* -C tree --wildcards "*/protocol/$keyboard" ||
        fail "no $keyboard in the wlroots source"
}

if apt-get download -q librust-wayland-protocols-misc-dev librust-wayland-protocols-wlr-dev \
    >download.log 2>&1; then
    unpack ./*.deb
    keyboard_file=$(find_one 'zwp-virtual-keyboard-v1.xml')
    [ -n "$keyboard_file" ] || keyboard_file=$(find_one "$keyboard")
else
    apt-get download -q librust-wayland-protocols-dev >download.log 2>&1 ||
        fail "apt-get download: $(tail -n 3 download.log)"
    unpack ./*.deb
    wlroots_keyboard
    keyboard_file=$(find_one "$keyboard")
fi
pointer_file=$(find_one "$pointer")
[ -n "$keyboard_file" ] || fail "no virtual keyboard protocol in the packages"
[ -n "$pointer_file" ] || fail "no wlr virtual pointer protocol in the packages"
mkdir -p "$dest"
cp "$keyboard_file" "$dest/$keyboard"
cp "$pointer_file" "$dest/$pointer"
