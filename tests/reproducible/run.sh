#!/usr/bin/env bash
# Builds that must come out the same, byte for byte, from the same sources,
# wherever the sources and the build lie and whenever they run:
#   tests/reproducible/run.sh SCRATCH KIND...
# KIND names what is built (see the build_KIND functions below):
#   deb   the Debian package, by tools/build-deb.sh
#   web   the web page's folder, by tools/build-web.sh
# For each KIND the checkout, its .git and build folders left out, is
# copied into two folders of SCRATCH/KIND/ with names of different
# lengths, and built in each: the second copy is made only once the first
# build is done, so that its files are newer, and built under another
# umask and time zone. The two results (a file or a folder) are compared
# by SHA-256. On a difference diffoscope's report goes to
# SCRATCH/KIND/diffoscope.txt, its start is shown and the script fails;
# else it prints one line with the SHA-256. Each build's output is kept in
# SCRATCH/KIND/first.log and second.log.
# SOURCE_DATE_EPOCH is unset here: the time the build scripts choose on
# their own is part of what is tested.
set -euo pipefail
[ $# -ge 2 ] || {
    sed -n '2,17p' "$0" >&2
    exit 2
}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(realpath -m "$1")
shift
unset SOURCE_DATE_EPOCH

# The second build's umask and time zone: tighter than any build's
# default, and fourteen hours ahead of UTC (a POSIX zone, which needs no
# tzdata in a minimal root), so that a date taken from the clock or the
# zone shows.
second_umask=077
second_time_zone=ZRV-14
# Lines of diffoscope's report shown on a difference.
report_lines=120

fail() {
    echo "reproducible builds: $*" >&2
    exit 1
}

# Each build_KIND COPY builds in the copy COPY of the checkout, writes its
# own output to standard error, prints the path of its result (a file, or
# a folder compared file by file) and fails when the build fails.
build_deb() {
    bash "$1/tools/build-deb.sh" >&2 && ls "$1"/build-deb/*.deb
}
build_web() {
    bash "$1/tools/build-web.sh" "$1/build-web" >&2 && echo "$1/build-web/site"
}

# Copies the checkout to $1, every file's time that of the copy; a scratch
# folder inside the checkout is left out.
copy_checkout() {
    local skip=()
    case "$scratch/" in
        "$source_dir"/*) skip=(--exclude="./${scratch#"$source_dir"/}") ;;
    esac
    mkdir -p "$1"
    tar -C "$source_dir" --exclude=./.git --exclude='./build*' "${skip[@]}" -cf - . |
        tar -C "$1" --touch -xf -
}

# SHA-256 of a file, or of a folder: of each path's type and mode and of
# each file's contents.
digest() {
    if [ -d "$1" ]; then
        (
            cd "$1"
            find . -printf '%y %m %p\n' | LC_ALL=C sort
            find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
        ) | sha256sum | cut -d ' ' -f 1
    else
        sha256sum <"$1" | cut -d ' ' -f 1
    fi
}

# Builds KIND twice as the header says and compares the two results.
compare_builds() {
    local kind="$1" dir="$scratch/$1"
    local first="$dir/first" second="$dir/second-copy-at-a-longer-path/src"
    declare -F "build_$kind" >/dev/null || fail "no such kind of build: $kind"
    rm -rf "$dir"
    mkdir -p "$dir"

    copy_checkout "$first"
    local first_result second_result
    first_result=$("build_$kind" "$first" 2>"$dir/first.log") ||
        fail "$kind: the first build failed; see $dir/first.log"
    copy_checkout "$second"
    second_result=$(umask "$second_umask" && TZ="$second_time_zone" "build_$kind" "$second" \
        2>"$dir/second.log") || fail "$kind: the second build failed; see $dir/second.log"
    if [ ! -e "$first_result" ] || [ ! -e "$second_result" ]; then
        fail "$kind: no result (\"$first_result\", \"$second_result\")"
    fi

    local first_sum second_sum
    first_sum=$(digest "$first_result")
    second_sum=$(digest "$second_result")
    if [ "$first_sum" != "$second_sum" ]; then
        command -v diffoscope >/dev/null || fail "$kind: builds differ ($first_sum, $second_sum);" \
            "diffoscope (tools/install-deps.sh installs it) would show where"
        diffoscope --text "$dir/diffoscope.txt" "$first_result" "$second_result" >/dev/null 2>&1 || true
        head -n "$report_lines" "$dir/diffoscope.txt" >&2
        fail "$kind: $first_result ($first_sum) and $second_result ($second_sum) differ;" \
            "diffoscope's whole report is $dir/diffoscope.txt"
    fi
    echo "reproducible builds: $kind: two builds at different paths, times, umasks and time" \
        "zones are identical, $(basename "$first_result") SHA-256 $first_sum"
}

for kind in "$@"; do
    compare_builds "$kind"
done
