#!/usr/bin/env bash
# The Debian package installed as a player gets it, on every release it
# is tested on:
#   tests/package/install.sh DEB [SCRATCH]    (default build-package-test/)
# For Debian 12 (bookworm), 13 (trixie) and testing, side by side:
# tests/package/release.sh in a fresh root, then piuparts' install and
# purge test on a root of its own. Needs the packages of
# tools/install-deps.sh, and root for the roots (run through sudo when not
# root); the mirror is the one this machine's apt uses. Logs stay in
# SCRATCH, one folder a release.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || {
    sed -n '2,11p' "$0" >&2
    exit 2
}
deb=$(realpath "$1")
scratch=$(realpath -m "${2:-$source_dir/build-package-test}")
releases=(bookworm trixie testing)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

mirror=$(bash "$source_dir/tools/debian-root.sh" mirror)

# piuparts' options for one release.
piuparts_options() {
    local release=$1
    echo "--distribution=$release"
    # Debian 12's piuparts, run on a newer root, counts debconf's own
    # scratch folder as left behind; it is not the package's.
    echo "--ignore=/var/cache/debconf/tmp.ci/"
    # The archive may be a snapshot of a past day, when testing's Release
    # file, valid for a week only, has expired (see tools/debian-root.sh).
    [ "$release" != testing ] || echo "--no-check-valid-until"
}

one_release() {
    local release=$1 dir="$scratch/$1"
    # A root left mounted by a run that was killed is unmounted before
    # the folder goes.
    "${as_root[@]}" bash "$source_dir/tools/debian-root.sh" remove "$dir"
    mkdir -p "$dir/piuparts"
    "${as_root[@]}" bash "$source_dir/tests/package/release.sh" "$release" "$deb" "$dir" || return 1
    local options
    mapfile -t options < <(piuparts_options "$release")
    "${as_root[@]}" piuparts --mirror="$mirror main" "${options[@]}" --tmpdir="$dir/piuparts" \
        "$deb" >"$dir/piuparts.log" 2>&1 || {
        echo "$release: piuparts failed; the end of $dir/piuparts.log:" >&2
        tail -n 30 "$dir/piuparts.log" >&2
        return 1
    }
    echo "$release: $(date -u +%T) piuparts passed"
}

pids=()
for release in "${releases[@]}"; do
    one_release "$release" &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
[ "$failed" -eq 0 ] || {
    echo "package install test: failed on at least one release; logs in $scratch" >&2
    exit 1
}
echo "package install test passed on ${releases[*]}"
