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

# shellcheck source=bench/process_runs.sh
source "$root/bench/process_runs.sh"
bare="$build/bench/bare_fade"
require_built "$game" "$bare" "$probe" "$update_probe"
contestants=(game bare)
program=([game]="$game" [bare]="$bare")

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
    start_xvfb 1024x768x24
fi

measure warm-up 1 0
measure startup "$startup_runs" 0
measure idle "$idle_runs" "$idle_seconds"
[ "$latency_runs" -eq 0 ] || measure latency "$latency_runs" 0 "$key_presses"
measure quit "$quit_runs" 0

echo
report_header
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
