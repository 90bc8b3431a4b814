# shellcheck shell=bash
# Sourced by the whole-process comparisons (compare_process.sh,
# compare_scale.sh): two contestants run alternately under process_probe,
# with the same update probe, from a scratch folder holding the two
# pictures, under a display server of the script's own; then the medians
# of what the probe printed, and their ratio against a goal.
#
# The sourcing script sets root (the checkout) and build (the build
# folder), calls require_built with what it runs, and before measuring
# sets contestants (the two names, the one measured against last: the
# ratios are first / last), program (name to the program's path) and,
# for contestants that take any, arguments (name to the program's
# arguments, words without spaces). Defines game, probe and update_probe
# (their paths in the build), scratch (removed on exit), server_pid (the
# server to end on exit) and as_user (the command prefix the runs take,
# empty unless the script sets one).

game="$build/game/zorvik"
probe="$build/bench/process_probe"
update_probe="$build/bench/libzorvik_update_probe.so"

# require_built FILE...: ends the script unless every FILE is built.
require_built() {
    local needed
    for needed in "$@"; do
        if [ ! -e "$needed" ]; then
            echo "missing $needed: run cmake --build $build --target benchmarks" >&2
            exit 1
        fi
    done
}

scratch="$(mktemp -d)"
cp "$root/data/board.png" "$root/data/14P_Copperplate_Blue.png" "$scratch"

contestants=()
declare -A program=() arguments=()
as_user=()
server_pid=
cleanup() {
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    [ -z "$server_pid" ] || wait "$server_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# start_xvfb SCREEN: an Xvfb server with one screen of SCREEN (width x
# height x depth, e.g. 1024x768x24), DISPLAY set to it.
# Xvfb picks a free display number itself and writes it to descriptor 3.
# -noreset: without it the server resets whenever its last client leaves,
# and a program connecting during the reset fails to open the display.
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$scratch/display" \
        2>"$scratch/server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$scratch/display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$scratch/display")"
}

# measure PHASE RUNS SECONDS [PRESSES]: RUNS alternating runs of both
# contestants, each idle for SECONDS (then timing PRESSES key presses),
# appended to the file PHASE and printed.
measure() {
    local run name line order
    for run in $(seq "$2"); do
        # Alternate which contestant goes first, so neither always follows the other.
        if [ $((run % 2)) -eq 1 ]; then
            order=("${contestants[0]}" "${contestants[1]}")
        else
            order=("${contestants[1]}" "${contestants[0]}")
        fi
        for name in "${order[@]}"; do
            # The arguments are split into words on purpose.
            # shellcheck disable=SC2086
            if ! line="$(cd "$scratch" &&
                "${as_user[@]}" "$probe" "$update_probe" "$3" "${program[$name]}" "${4:-0}" \
                    ${arguments[$name]:-})"; then
                echo "run $run of $name failed; the server's log:" >&2
                cat "$scratch/server.log" >&2
                exit 1
            fi
            echo "$name $line" >>"$scratch/$1"
            echo "$1 $run $name $line"
        done
    done
}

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

# table_row LABEL FIRST LAST RATIO GOAL: one line of the table.
table_row() {
    printf '%-36s %10s %10s %9s   %s\n' "$@"
}

# report_header: the table's head line.
report_header() {
    table_row median "${contestants[0]}" "${contestants[1]}" \
        "${contestants[0]}/${contestants[1]}" goal
}

# report PHASE FIELD LABEL GOAL: one line of the table, the medians of
# both contestants and their ratio; GOAL is the largest ratio first / last
# that meets the goal, or - for none.
report() {
    local first_value last_value ratio verdict=""
    first_value="$(median "$1" "${contestants[0]}" "$2")"
    last_value="$(median "$1" "${contestants[1]}" "$2")"
    ratio="$(awk -v f="$first_value" -v l="$last_value" 'BEGIN { if (l > 0) printf "%.3f", f / l; else print "n/a" }')"
    if [ "$4" != - ]; then
        verdict="$(awk -v f="$first_value" -v l="$last_value" -v limit="$4" \
            'BEGIN { print (f <= limit * l) ? "met" : "MISSED" }')"
        verdict="<= $4 x ${contestants[1]}: $verdict"
    fi
    table_row "$3" "$first_value" "$last_value" "$ratio" "$verdict"
}
