#!/usr/bin/env bash
# Whole-process comparison of the game against bench/bare_fade, the least
# work that shows the same board the same way, under an Xvfb server of its
# own (24-bit, so both get the 32-bit window an X11 desktop gives). The
# two programs run alternately, each from a scratch folder holding the two
# pictures, measured by process_probe with the same update probe. First
# short runs for the start-up (until the last fade pass is on screen, and
# the CPU time that took), then long runs for the CPU time while idle and
# the peak resident memory, then runs that time 200 X key presses each to
# the update that shows them, then short runs ended with SIGTERM while
# asleep, for the time each takes to answer. Prints every run, then the medians, the ratios
# game/bare and the goals.
#
#   bench/compare_process.sh [build folder] [idle runs] [idle seconds] [start-up runs] [latency runs] [quit runs]
#
# Defaults: build, 7 idle runs of 10 seconds, 21 start-up runs of each
# program, after one run of each that is not counted (the server's first
# clients pay for its warming up). Needs the `benchmarks` target built
# (cmake --build build --target benchmarks) and Xvfb.
#
# With ZORVIK_BENCH_SERVER=wayland, both programs run instead as native
# Wayland clients (SDL_VIDEODRIVER=wayland, so sdl12-compat's folder must
# come first in LD_LIBRARY_PATH on a release with classic SDL) of a
# headless sway of the script's own, and the key-press runs are left out
# (process_probe sends its keys through XTEST). sway will not run as
# root: as root, set ZORVIK_WAYLAND_USER to an unprivileged user, whom
# sway and the measured runs then run as. Needs sway.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
idle_runs="${2:-7}"
idle_seconds="${3:-10}"
startup_runs="${4:-21}"
latency_runs="${5:-3}"
quit_runs="${6:-200}"
key_presses=200

game="$build/game/zorvik"
bare="$build/bench/bare_fade"
probe="$build/bench/process_probe"
update_probe="$build/bench/libzorvik_update_probe.so"
for needed in "$game" "$bare" "$probe" "$update_probe"; do
    if [ ! -e "$needed" ]; then
        echo "missing $needed: run cmake --build $build --target benchmarks" >&2
        exit 1
    fi
done

scratch="$(mktemp -d)"
cp "$root/data/board.png" "$root/data/14P_Copperplate_Blue.png" "$scratch"

declare -A program=([game]="$game" [bare]="$bare")
as_user=()
server_pid=
cleanup() {
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    [ -z "$server_pid" ] || wait "$server_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to descriptor 3.
# -noreset: without it the server resets whenever its last client leaves,
# and a program connecting during the reset fails to open the display.
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
        2>"$scratch/server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$scratch/display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$scratch/display")"
}

# sway's headless backend in a runtime folder of the script's own; every
# window floats at its own size, as on a desktop.
start_sway() {
    if [ "$(id -u)" -eq 0 ]; then
        local user="${ZORVIK_WAYLAND_USER:?sway will not run as root: set ZORVIK_WAYLAND_USER}"
        as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups --)
        chmod 755 "$scratch"
    fi
    local runtime="$scratch/runtime" socket=
    mkdir -m 700 "$runtime"
    [ ${#as_user[@]} -eq 0 ] || chown "$user:" "$runtime"
    printf '%s\n' 'xwayland disable' 'output HEADLESS-1 resolution 1024x768 position 0 0' \
        'seat * hide_cursor 1' 'for_window [app_id=".*"] floating enable' >"$scratch/sway.config"
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$scratch/sway.config" >/dev/null 2>"$scratch/server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        socket="$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n 1)" || true
        [ -n "$socket" ] && break
        sleep 0.1
    done
    [ -n "$socket" ] || { echo "sway did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }
    unset DISPLAY
    export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland
}

if [ "${ZORVIK_BENCH_SERVER:-x11}" = wayland ]; then
    start_sway
    latency_runs=0
else
    start_xvfb
fi

# measure PHASE RUNS SECONDS [PRESSES]: RUNS alternating runs of both
# programs, each idle for SECONDS (then timing PRESSES key presses),
# appended to the file PHASE and printed.
measure() {
    local run name line order
    for run in $(seq "$2"); do
        # Alternate which program goes first, so neither always follows the other.
        if [ $((run % 2)) -eq 1 ]; then order=(game bare); else order=(bare game); fi
        for name in "${order[@]}"; do
            if ! line="$(cd "$scratch" &&
                "${as_user[@]}" "$probe" "$update_probe" "$3" "${program[$name]}" ${4:+"$4"})"; then
                echo "run $run of $name failed; the server's log:" >&2
                cat "$scratch/server.log" >&2
                exit 1
            fi
            echo "$name $line" >>"$scratch/$1"
            echo "$1 $run $name $line"
        done
    done
}

measure warm-up 1 0
measure startup "$startup_runs" 0
measure idle "$idle_runs" "$idle_seconds"
[ "$latency_runs" -eq 0 ] || measure latency "$latency_runs" 0 "$key_presses"
measure quit "$quit_runs" 0

# median PHASE NAME FIELD: the median of FIELD (e.g. startup_ms) over NAME's
# runs in PHASE.
median() {
    grep "^$2 " "$scratch/$1" | tr ' ' '\n' | sed -n "s/^$3=//p" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# worst PHASE NAME FIELD: the largest FIELD over NAME's runs in PHASE, or
# -1 when any run had to be killed.
worst() {
    grep "^$2 " "$scratch/$1" | tr ' ' '\n' | sed -n "s/^$3=//p" |
        awk 'BEGIN { w = 0 } $1 < 0 { killed = 1 } $1 > w { w = $1 } END { print killed ? -1 : w }'
}

# report PHASE FIELD LABEL GOAL: one line of the table; GOAL is the
# largest ratio game/bare that meets the goal, or - for none.
report() {
    local game_value bare_value ratio verdict=""
    game_value="$(median "$1" game "$2")"
    bare_value="$(median "$1" bare "$2")"
    ratio="$(awk -v g="$game_value" -v b="$bare_value" 'BEGIN { if (b > 0) printf "%.3f", g / b; else print "n/a" }')"
    if [ "$4" != - ]; then
        verdict="$(awk -v g="$game_value" -v b="$bare_value" -v limit="$4" \
            'BEGIN { print (g <= limit * b) ? "met" : "MISSED" }')"
        verdict="<= $4 x bare: $verdict"
    fi
    printf '%-36s %10s %10s %9s   %s\n' "$3" "$game_value" "$bare_value" "$ratio" "$verdict"
}

echo
printf '%-36s %10s %10s %9s   %s\n' "median" game bare game/bare goal
report startup startup_ms "start-up to board shown (ms, $startup_runs)" 1.1
report startup startup_cpu_ms "CPU until board shown (ms, $startup_runs)" -
report idle peak_rss_kib "peak resident memory (KiB, $idle_runs)" 1.2
report idle idle_cpu_ms "CPU idle ${idle_seconds} s (ms, $idle_runs)" 1.0
report idle idle_ticks "CPU idle ${idle_seconds} s (ticks, $idle_runs)" -
report idle idle_wakeups "wake-ups idle ${idle_seconds} s ($idle_runs)" -
report idle idle_wakeups_per_s "wake-ups per second idle ($idle_runs)" -
if [ "$latency_runs" -gt 0 ]; then
    report latency latency_median_ms "key to update, median (ms, $latency_runs)" -
    report latency latency_p99_ms "key to update, 99th pct (ms, $latency_runs)" -
    report latency latency_missed "key presses not shown ($latency_runs)" -
fi
report quit term_answer_ms "SIGTERM answered, median (ms, $quit_runs)" -
printf '%-36s %10s %10s\n' "SIGTERM answered, worst (ms, $quit_runs)" \
    "$(worst quit game term_answer_ms)" "$(worst quit bare term_answer_ms)"
