#!/usr/bin/env bash
# The Debian package, built and tried as a player would get it:
#   tests/package/run.sh [SCRATCH]      (default build-package-test/)
# 1. builds the package with tools/build-deb.sh (in build-deb/);
# 2. lintian shows no error and no warning, appstreamcli validates the
#    metainfo and desktop-file-validate the menu entry, with no warning;
# 3. for Debian 12 (bookworm) and 13 (trixie), side by side:
#    tests/package/release.sh in a fresh root, then piuparts' install and
#    purge test on a root of its own.
# Needs the packages of tools/install-deps.sh, and root for the roots (run
# through sudo when not root); the mirror is the one this machine's apt
# uses. Logs stay in SCRATCH.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(realpath -m "${1:-$source_dir/build-package-test}")
releases=(bookworm trixie)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

fail() {
    echo "package test: $*" >&2
    exit 1
}

deb=$(bash "$source_dir/tools/build-deb.sh" | tail -n 1)
[ -f "$deb" ] || fail "tools/build-deb.sh made no package"
# A root left mounted by a run that was killed is unmounted before the
# folder goes.
"${as_root[@]}" bash "$source_dir/tools/debian-root.sh" remove "$scratch"
mkdir -p "$scratch/contents"

lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$scratch/lintian.log")"
dpkg-deb -x "$deb" "$scratch/contents"
appstreamcli validate --no-net "$scratch"/contents/usr/share/metainfo/*.metainfo.xml \
    >"$scratch/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$scratch/appstream.log")"
desktop-file-validate "$scratch"/contents/usr/share/applications/*.desktop \
    >"$scratch/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
[ ! -s "$scratch/desktop.log" ] || fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; lintian, appstream and" \
    "desktop entry clean"

mirror=$(bash "$source_dir/tools/debian-root.sh" mirror)
# Debian 12's piuparts, run on a Debian 13 root, counts debconf's own
# scratch folder as left behind; it is not the package's.
piuparts_ignores=(-i /var/cache/debconf/tmp.ci/)

one_release() {
    local release=$1 dir="$scratch/$1"
    mkdir -p "$dir/piuparts"
    "${as_root[@]}" bash "$source_dir/tests/package/release.sh" "$release" "$deb" "$dir" || return 1
    "${as_root[@]}" piuparts --distribution="$release" --mirror="$mirror main" "${piuparts_ignores[@]}" \
        --tmpdir="$dir/piuparts" "$deb" >"$dir/piuparts.log" 2>&1 || {
        echo "$release: piuparts failed; the end of $dir/piuparts.log:" >&2
        tail -n 30 "$dir/piuparts.log" >&2
        return 1
    }
    echo "$release: piuparts passed"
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
[ "$failed" -eq 0 ] || fail "failed on at least one release; logs in $scratch"
echo "package test passed on ${releases[*]}"
