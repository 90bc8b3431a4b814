#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each one for SECONDS seconds
# (default 60), side by side, starting from the committed seeds in
# tests/fuzz/corpus/<target>/.
#   tests/fuzz/run.sh [SECONDS] [BUILD_DIR]      BUILD_DIR defaults to build-fuzz/
#                                                 in the checkout (git ignores it)
# The inputs a run finds go to BUILD_DIR/corpus/<target>/, a fresh copy of
# the seeds, so the committed seeds are never changed. A crash stops its
# target, leaves the input in BUILD_DIR/findings/<target>/ and makes the
# script end with status 1 after the other target has run; replay it with
#   BUILD_DIR/<target>_fuzzer FILE
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
build="${2:-$(cd "$here/../.." && pwd)/build-fuzz}"

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >/dev/null
cmake --build "$build" -j"$(nproc)" --target font_fuzzer game_fuzzer saved_game_fuzzer

# A picture file may claim any size; a surface too large to allocate is a
# failed load (SDL_image returns null), not a crash of the target.
export ASAN_OPTIONS="allocator_may_return_null=1:${ASAN_OPTIONS:-}"

# One target's run from a fresh copy of its seeds: its status is the
# fuzzer's, its report goes to BUILD_DIR/<target>.log.
fuzz() {
    local target="$1" scratch="$build/corpus/$1" findings="$build/findings/$1" max_len
    # -close_fd_mask=1: the game's console lines would only slow it down.
    # -max_len: room for the largest seed (the real font picture; a script
    # of some 1,700 steps), and for a kept game past its length limit.
    # -timeout: an input that runs 10 s is a hang.
    case "$target" in
        font) max_len=16384 ;;
        saved_game) max_len=256 ;;
        *) max_len=8192 ;;
    esac
    "$build/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -close_fd_mask=1 -max_len="$max_len" -timeout=10 -artifact_prefix="$findings/" \
        "$scratch" 2>"$build/${target}.log"
}

# Each target has one process and its own seconds, so they run side by
# side: on three cores or more they take the wall time of one.
targets=(font game saved_game)
declare -A pids=()
for target in "${targets[@]}"; do
    rm -rf "$build/corpus/$target" "$build/findings/$target"
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    cp "$here/corpus/$target/"* "$build/corpus/$target/"
    echo "== ${target}_fuzzer: ${seconds} s from $(ls "$build/corpus/$target" | wc -l) seeds"
    fuzz "$target" &
    pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
    findings="$build/findings/$target"
    echo "== ${target}_fuzzer:"
    if ! wait "${pids[$target]}"; then
        status=1
        echo "${target}_fuzzer FAILED; input in $findings/:"
        ls "$findings"
        grep -E -m 20 'ERROR|SUMMARY|broken|runtime error' "$build/${target}.log" || true
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
        "$build/${target}.log" || true
    grep -E '^#[0-9]+.*DONE' "$build/${target}.log" | tail -1 || true
    echo "inputs in the corpus now: $(ls "$build/corpus/$target" | wc -l) (full log: $build/${target}.log)"
done
exit "$status"
