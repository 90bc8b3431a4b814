#!/usr/bin/env bash
# The game with --speak against itself without, under an Xvfb server of
# its own, with a speech-dispatcher of the script's own running (its
# configuration, socket and log in the scratch folder; the generic output
# module, writing each text to a file, its audio to ALSA's null device,
# so that no sound card is needed), the two alternately, measured by
# process_probe as compare_process.sh measures the game: each run stays
# idle for some seconds half a second after the fade (its wake-ups and
# CPU), then times 200 X key presses of a and z in turn (each chooses
# another colour, repaints the frame and updates the whole screen; with
# --speak, each then says the colour) to the whole-screen update that
# shows them. Prints every run, then the medians, the ratios speak /
# quiet and the goals: no wake-up while idle with --speak, and the
# key-to-update latency with --speak at most 1.05 times that without.
#
#   bench/compare_speech.sh [build folder] [runs] [idle seconds]
#
# With ZORVIK_BENCH_LANGUAGE=de (any language of po/), both run with
# --speak instead, the game in that language (LC_ALL=C.UTF-8 and
# LANGUAGE, the build's catalogs in the scratch folder's locale/) against
# it in English (LANGUAGE=en, which has no catalog): the cost of reading
# the catalog at start-up and of the language's sentences, against the
# same goals, the language's ratio over English.
#
# Defaults: build, 5 runs of each, after one run of each that is not
# counted, idle for 10 seconds each. Needs the `benchmarks` target built,
# Xvfb and speech-dispatcher.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
idle_seconds="${3:-10}"
key_presses=200
latency_limit=1.05

# shellcheck source=bench/process_runs.sh
source "$root/bench/process_runs.sh"
require_built "$game" "$probe" "$update_probe"
contestants=(speak quiet)
program=([speak]="$game" [quiet]="$game")
arguments=([speak]="--speak")
language="${ZORVIK_BENCH_LANGUAGE:-}"
if [ -n "$language" ]; then
    # Each through a wrapper of the same kind, which execs the game in
    # place (the probe measures the process it started).
    ln -s "$build/po/locale" "$scratch/locale"
    for name in "$language" en; do
        printf '#!/bin/sh\nexec env LC_ALL=C.UTF-8 LANGUAGE=%s "%s" "$@"\n' "$name" "$game" \
            >"$scratch/in-$name"
        chmod +x "$scratch/in-$name"
    done
    contestants=("$language" english)
    program=(["$language"]="$scratch/in-$language" [english]="$scratch/in-en")
    arguments=(["$language"]="--speak" [english]="--speak")
fi
modules=
for folder in /usr/lib/speech-dispatcher-modules /usr/libexec/speech-dispatcher-modules; do
    [ -x "$folder/sd_generic" ] && modules="$folder"
done
[ -n "$modules" ] || { echo "speech-dispatcher's generic module is missing" >&2; exit 1; }

# The service, ended with the server at exit.
speech="$scratch/speech"
mkdir -p "$speech/conf/modules" "$speech/log" "$speech/home"
mkdir -m 700 "$speech/run"
printf '%s\n' 'AddModule "record" "sd_generic" "record.conf"' 'DefaultModule record' \
    'DefaultLanguage "en"' 'AudioOutputMethod "alsa"' 'AudioALSADevice "null"' \
    >"$speech/conf/speechd.conf"
printf '%s\n' "GenericExecuteSynth \"printf '%s\\\\n' \\'\$DATA\\' >> $speech/spoken.txt\"" \
    'GenericLanguage "en" "en" "utf-8"' 'AddVoice "en" "MALE1" "en"' \
    >"$speech/conf/modules/record.conf"
env HOME="$speech/home" XDG_RUNTIME_DIR="$speech/run" speech-dispatcher --run-single \
    --timeout 0 --config-dir "$speech/conf" --module-dir "$modules" --log-dir "$speech/log" \
    --communication-method unix_socket --socket-path "$speech/run/speechd.sock" \
    --pid-file "$speech/run/speechd.pid" >"$speech/out" 2>&1 &
speech_pid=$!
for _ in $(seq 100); do
    [ -S "$speech/run/speechd.sock" ] && break
    sleep 0.1
done
[ -S "$speech/run/speechd.sock" ] || { echo "speech-dispatcher did not start:" >&2; cat "$speech/out" >&2; exit 1; }
stop_speech() {
    kill "$speech_pid" 2>/dev/null || true
    wait "$speech_pid" 2>/dev/null || true
    cleanup
}
trap stop_speech EXIT
export SPEECHD_ADDRESS="unix_socket:$speech/run/speechd.sock" ZORVIK_PROBE_KEYS="a z"

start_xvfb 1024x768x24
measure warm-up 1 0
measure runs "$runs" "$idle_seconds" "$key_presses"

# The goal of no wake-up while idle with --speak, against the most
# wake-ups a second of any run with it.
idle_verdict() {
    local most
    most="$(worst runs "${contestants[0]}" idle_wakeups)"
    awk -v most="$most" 'BEGIN { print "none with speak (most " most "): " ((most == 0) ? "met" : "MISSED") }'
}

echo
report_header
report runs latency_median_ms "key to update, median (ms, $runs)" "$latency_limit"
report runs latency_p99_ms "key to update, 99th pct (ms, $runs)" -
report runs latency_missed "key presses not shown ($runs)" -
table_row "wake-ups idle ${idle_seconds} s ($runs)" "$(median runs "${contestants[0]}" idle_wakeups)" \
    "$(median runs "${contestants[1]}" idle_wakeups)" "" "$(idle_verdict)"
report runs idle_cpu_ms "CPU idle ${idle_seconds} s (ms, $runs)" -
report runs startup_ms "start-up to board shown (ms, $runs)" -
report runs startup_cpu_ms "CPU until board shown (ms, $runs)" -
report runs peak_rss_kib "peak resident memory (KiB, $runs)" -
echo "sentences the service spoke: $(wc -l <"$speech/spoken.txt" 2>/dev/null || echo 0)"
