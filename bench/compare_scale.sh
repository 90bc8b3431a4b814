#!/usr/bin/env bash
# The game at --scale 2 against itself at --scale 1, under an Xvfb server
# of its own (24-bit, 1280 x 1024: room for the 960-pixel window), the
# two alternately, measured by process_probe as compare_process.sh
# measures the game: each run stays idle for some seconds half a second
# after the fade (its wake-ups and CPU), then times 200 X key presses to
# the whole-screen update that shows them (on classic SDL, at scale 2,
# the game's comparison with what the window shows and the update of
# the part that changed, one SDL_UpdateRects). Prints every run, then the medians, the ratios
# scale 2 / scale 1 and the goals: the key-to-update latency at scale 2
# at most 1.1 times that at scale 1, and no wake-up while idle at scale 2,
# as at scale 1.
#
#   bench/compare_scale.sh [build folder] [runs] [idle seconds]
#
# Defaults: build, 3 runs of each scale, after one run of each that is
# not counted, idle for 5 seconds each. Needs the `benchmarks` target
# built and Xvfb. With sdl12-compat's folder first in LD_LIBRARY_PATH,
# the game runs on it, which scales through its own hints.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-3}"
idle_seconds="${3:-5}"
key_presses=200
latency_limit=1.1

# shellcheck source=bench/process_runs.sh
source "$root/bench/process_runs.sh"
require_built "$game" "$probe" "$update_probe"
contestants=(scale2 scale1)
program=([scale2]="$game" [scale1]="$game")
arguments=([scale2]="--scale 2" [scale1]="--scale 1")

start_xvfb 1280x1024x24
measure warm-up 1 0
measure runs "$runs" "$idle_seconds" "$key_presses"

# The goal of no wake-up while idle at scale 2, against the most wake-ups
# a second of any run there.
idle_verdict() {
    local most
    most="$(worst runs scale2 idle_wakeups_per_s)"
    awk -v most="$most" 'BEGIN { print "none at scale2 (most " most "): " ((most == 0) ? "met" : "MISSED") }'
}

echo
report_header
report runs latency_median_ms "key to update, median (ms, $runs)" "$latency_limit"
report runs latency_p99_ms "key to update, 99th pct (ms, $runs)" "$latency_limit"
report runs latency_missed "key presses not shown ($runs)" -
table_row "wake-ups per second idle ($runs)" "$(median runs scale2 idle_wakeups_per_s)" \
    "$(median runs scale1 idle_wakeups_per_s)" "" "$(idle_verdict)"
report runs idle_cpu_ms "CPU idle ${idle_seconds} s (ms, $runs)" -
report runs startup_ms "start-up to board shown (ms, $runs)" -
report runs startup_cpu_ms "CPU until board shown (ms, $runs)" -
report runs peak_rss_kib "peak resident memory (KiB, $runs)" -
