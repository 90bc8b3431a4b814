#!/usr/bin/env bash
# The Debian package in a fresh root of one release, as a player gets it:
#   tests/package/release.sh RELEASE DEB SCRATCH
# Makes a minbase root of RELEASE (bookworm, trixie, testing) in SCRATCH with
# tools/debian-root.sh, installs DEB with apt-get so that its dependencies
# resolve, and checks that
#   - zorvik --version answers "Zorvik Mind <version>";
#   - man -w 6 zorvik finds the manual page;
#   - /usr/games/zorvik started from / under an Xvfb server of this
#     machine shows exactly data/board.png once the fade is over, and
#     Escape ends it with status 0;
#   - apt-get purge leaves the root's files as they were before the
#     install (the package's dependencies, installed first, stay).
# Needs root, debootstrap, Xvfb, xdotool and ImageMagick. Removes the root
# again, also on failure; its own logs stay in SCRATCH.
set -euo pipefail

[ $# -eq 3 ] || {
    sed -n '2,15p' "$0" >&2
    exit 2
}
release=$1
deb=$(realpath "$2")
scratch=$(realpath "$3")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
debian_root="$source_dir/tools/debian-root.sh"
root="$scratch/root"
version=$(dpkg-deb -f "$deb" Version)
package=$(dpkg-deb -f "$deb" Package)
# How long the window may take to show the board: the game's start and
# its fade take well under a second; a busy machine gets ample slack.
board_timeout_seconds=20

xvfb_pid=""
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    bash "$debian_root" remove "$root" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "$release: $*" >&2
    exit 1
}

in_root() {
    bash "$debian_root" run "$root" "$@"
}

# Every path of the root but those apt, dpkg and man-db rewrite on their
# own (lists, caches, logs, trigger state) and the scratch folders.
file_list() {
    in_root find / -xdev \( -path /tmp -o -path /var/tmp -o -path /var/cache -o -path /var/log \
        -o -path /var/lib/apt -o -path /var/lib/dpkg/triggers -o -path /var/lib/dpkg/updates \
        -o -path /root \) -prune -o -print | sort
}

# The window's pixels against the board picture: the count that differ.
pixels_off_board() {
    import -window "$1" png:"$scratch/window.png" 2>/dev/null || {
        echo "no capture"
        return
    }
    compare -metric AE "$scratch/window.png" "$source_dir/data/board.png" null: 2>&1 || true
}

# Tries display numbers from 290 up, clear of the numbers the end-to-end
# tests use; Xvfb writes the number to descriptor 3 once it accepts
# connections and ends at once when the display is taken.
start_xvfb() {
    local number
    for number in $(seq 290 389); do
        : >"$scratch/display"
        Xvfb ":$number" -screen 0 640x560x24 -nolisten tcp -noreset -displayfd 3 \
            3>"$scratch/display" >/dev/null 2>"$scratch/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 100); do
            if [ -s "$scratch/display" ]; then
                export DISPLAY=":$number"
                return
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
}

check_game_window() {
    # A pointer over the new window would make the game redraw its menu
    # buttons over the board's own.
    xdotool mousemove 630 550
    # The chroot reaches this machine's X server through its abstract
    # socket, which needs no file in the root.
    # A desktop session has a private runtime folder; SDL 3 complains
    # without one.
    (in_root env DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/runtime \
        sh -c 'mkdir -p -m 700 /tmp/runtime && cd / && exec /usr/games/zorvik') \
        >"$scratch/game.out" 2>&1 &
    game_pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --name "Zorvik Mind" | head -n 1) ||
        fail "no game window: $(cat "$scratch/game.out")"
    local off=""
    for _ in $(seq $((board_timeout_seconds * 10))); do
        off=$(pixels_off_board "$window")
        [ "$off" = "0" ] && break
        sleep 0.1
    done
    [ "$off" = "0" ] || fail "the window never showed the board: $off pixels differ" \
        "(last capture $scratch/window.png); game output: $(cat "$scratch/game.out")"
    # The game reads the keys that are down, so Escape stays down until
    # the game has ended.
    xdotool mousemove 240 240 keydown Escape
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    xdotool keyup Escape
    [ "$status" -eq 0 ] || fail "the game ended with status $status: $(cat "$scratch/game.out")"
}

bash "$debian_root" make "$release" "$root"
cp "$deb" "$root/tmp/"
in_root apt-get update -q >"$scratch/apt.log" 2>&1 || fail "apt-get update: $(tail "$scratch/apt.log")"
in_root apt-get install -y -q --no-install-recommends man-db >>"$scratch/apt.log" 2>&1 ||
    fail "installing man-db: $(tail "$scratch/apt.log")"
# The dependencies come first, so that the files before and after are
# those of the same packages but the game's own. What they merely
# recommend (sound servers, desktop services) the game does not need.
in_root apt-get satisfy -y -q --no-install-recommends "$(dpkg-deb -f "$deb" Depends)" >>"$scratch/apt.log" 2>&1 ||
    fail "installing the dependencies: $(tail "$scratch/apt.log")"
file_list >"$scratch/files-before"

in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$deb")" >>"$scratch/apt.log" 2>&1 ||
    fail "installing the package: $(tail "$scratch/apt.log")"
answer=$(in_root /usr/games/zorvik --version) || fail "zorvik --version failed"
[ "$answer" = "Zorvik Mind $version" ] || fail "zorvik --version says '$answer'"
page=$(in_root man -w 6 zorvik) || fail "man -w 6 zorvik finds no page"
[ "$page" = "/usr/share/man/man6/zorvik.6.gz" ] || fail "man -w 6 zorvik finds $page"

start_xvfb
check_game_window

in_root apt-get purge -y -q "$package" >>"$scratch/apt.log" 2>&1 ||
    fail "purging the package: $(tail "$scratch/apt.log")"
file_list >"$scratch/files-after"
diff "$scratch/files-before" "$scratch/files-after" >"$scratch/files.diff" ||
    fail "the purge left the root changed: $(head -n 20 "$scratch/files.diff")"
echo "$release: $(date -u +%T) installed, --version, man page, board shown from /, purged clean"
