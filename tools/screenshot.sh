#!/bin/bash
# Takes a screenshot of the game in play, for the README.
#
# Usage: tools/screenshot.sh BUILD_DIR OUTPUT.png [--letters]
#
# Starts a private Xvfb server, runs BUILD_DIR/game/zorvik (with
# --letters when given) from a scratch folder holding copies of data/'s
# pictures, plays three rows and half of a fourth with the keys, puts the
# pointer on Make Guess so that it lights up, and saves the game window
# (480 by 480) as OUTPUT.png.
# Needs Xvfb, xdotool and ImageMagick (import, convert).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --letters ]; }; then
    echo "usage: $0 BUILD_DIR OUTPUT.png [--letters]" >&2
    exit 2
fi
output=$2
game_options=("${@:3}")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
game="$(cd "$1" && pwd)/game/zorvik"
[ -x "$game" ] || { echo "$0: no game binary at $game" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "$0: $*" >&2
    exit 1
}

# Tries display numbers from 90 up; Xvfb writes the number to the
# -displayfd descriptor once it accepts connections, and ends at once
# when the display is taken. -noreset keeps the pointer where xdotool
# puts it between calls.
start_xvfb() {
    local number
    for number in $(seq 90 189); do
        : >"$scratch/ready"
        Xvfb ":$number" -screen 0 640x560x24 -nolisten tcp -noreset -displayfd 3 \
            3>"$scratch/ready" >/dev/null 2>"$scratch/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 100); do
            if [ -s "$scratch/ready" ]; then
                export DISPLAY=":$number"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    fail "cannot start Xvfb: $(cat "$scratch/xvfb.log")"
}

# The window's pixels in an area, as text: X Y WIDTH HEIGHT (window
# coordinates: the library may place the window anywhere on the screen).
area_text() {
    import -window "$window" -crop "$3x$4+$1+$2" -depth 8 txt:- | tail -n +2
}

# Waits until the pixel at X Y shows the colour HEX (e.g. #FF0000).
await_pixel() {
    for _ in $(seq 100); do
        area_text "$1" "$2" 1 1 | grep -q "$3" && return 0
        sleep 0.05
    done
    fail "pixel ($1, $2) never showed $3"
}

# Waits until an area (X Y WIDTH HEIGHT) differs from the text BEFORE.
await_change() {
    local before=$5
    for _ in $(seq 100); do
        [ "$(area_text "$1" "$2" "$3" "$4")" != "$before" ] && return 0
        sleep 0.05
    done
    fail "area ($1, $2, $3, $4) never changed"
}

row_top() { echo $(($1 * 36 + 60)); }

# Places colour (its key and its #RRGGBB) in slot 1 to 4 of a row: the
# game reads the keys that are down, so both stay down until the peg
# shows. The pixel watched lies near the slot's left edge, clear of a
# key letter.
place() {
    local row=$1 slot=$2 key=$3 hex=$4
    local x=$((116 + (slot - 1) * 60 + 3)) y=$(($(row_top "$row") + 15))
    xdotool keydown "$key" keydown "$slot"
    await_pixel "$x" "$y" "$hex"
    xdotool keyup "$key" keyup "$slot"
}

# Submits a row with Return and waits for its markers.
submit() {
    local top
    top=$(row_top "$1")
    local before
    before=$(area_text 20 $((top + 5)) 60 22)
    xdotool keydown Return
    await_change 20 $((top + 5)) 60 22 "$before"
    xdotool keyup Return
}

start_xvfb
cp "$source_dir/data/board.png" "$source_dir/data/14P_Copperplate_Blue.png" "$scratch/"
(cd "$scratch" && exec "$game" "${game_options[@]}") >"$scratch/game.out" 2>&1 &
game_pid=$!
window=$(timeout 10 xdotool search --sync --name "Zorvik Mind" | head -n 1) ||
    fail "no game window: $(cat "$scratch/game.out")"
# Wait for the end of the fade: the top-left pixel as the board has it.
board_corner=$(convert "$source_dir/data/board.png" -crop 1x1+0+0 -depth 8 txt:- |
    tail -n 1 | grep -o '#[0-9A-F]\{6\}')
await_pixel 0 0 "$board_corner"
xdotool mousemove --window "$window" 240 15

# Keys of colours: a black, z white, s red, x green, d yellow, c blue,
# f cyan, v magenta.
play_row() {
    local row=$1
    shift
    local slot=1
    while [ $# -gt 0 ]; do
        place "$row" "$slot" "$1" "$2"
        shift 2
        slot=$((slot + 1))
    done
}
play_row 10 s '#FF0000' x '#00FF00' c '#0000FF' d '#FFFF00'
submit 10
play_row 9 d '#FFFF00' s '#FF0000' f '#00FFFF' v '#FF00FF'
submit 9
play_row 8 z '#FFFFFF' d '#FFFF00' s '#FF0000' a '#000000'
submit 8
play_row 7 c '#0000FF' v '#FF00FF'

xdotool mousemove --window "$window" 415 230
await_pixel 363 214 '#F0F0F0'
import -window "$window" "$output"
echo "wrote $output"
