#!/usr/bin/env bash
# The Debian package checked with the tools of the release this runs on:
#   tests/package/check.sh [--validators-only] [SCRATCH]    (default build-package-test/)
# Builds the package with tools/build-deb.sh (in build-deb/), then
#   - lintian shows no error and no warning;
#   - appstreamcli validates the metainfo with no error and no warning;
#   - desktop-file-validate passes the menu entry and says nothing;
#   - in a checkout, the changelog is dated SOURCE_DATE_EPOCH or, where
#     that is unset, the last commit's time, as tools/build-deb.sh dates
#     the package;
#   - the package comes out the same, byte for byte, when built twice from
#     copies of the checkout at other paths, later, under another umask
#     and time zone (tests/reproducible/run.sh, in SCRATCH/reproducible/),
#     and so does the web page's folder (tools/build-web.sh); left out
#     with --validators-only, for a second release whose compilers build
#     the same sources (tools/test.sh's roots), where only the validators
#     differ.
# Each release's validators know different rules (AppStream 0.16 on
# Debian 12, 1.0 on Debian 13), so every release runs this on its own.
# Their notes (lintian's and AppStream's "I:" lines) stay in SCRATCH's logs
# and are printed. The package's path is written to SCRATCH/deb.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
rebuilds=yes
if [ "${1:-}" = --validators-only ]; then
    rebuilds=no
    shift
fi
scratch=$(realpath -m "${1:-$source_dir/build-package-test}")
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")

fail() {
    echo "package check ($release): $*" >&2
    exit 1
}

deb=$(bash "$source_dir/tools/build-deb.sh" | tail -n 1)
mkdir -p "$scratch"
[ -f "$deb" ] || fail "tools/build-deb.sh made no package"
rm -rf "$scratch/contents"
mkdir -p "$scratch/contents"

lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$scratch/lintian.log")"
# lintian shows no warning it was told to fail on; this catches one whose
# class a release's lintian counts otherwise.
! grep -q '^[EW]: ' "$scratch/lintian.log" || fail "lintian: $(cat "$scratch/lintian.log")"
dpkg-deb -x "$deb" "$scratch/contents"
appstreamcli validate --no-net "$scratch"/contents/usr/share/metainfo/*.metainfo.xml \
    >"$scratch/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$scratch/appstream.log")"
! grep -q '^[EW]: ' "$scratch/appstream.log" || fail "appstreamcli: $(cat "$scratch/appstream.log")"
desktop-file-validate "$scratch"/contents/usr/share/applications/*.desktop \
    >"$scratch/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
[ ! -s "$scratch/desktop.log" ] || fail "desktop-file-validate: $(cat "$scratch/desktop.log")"

if [ -e "$source_dir/.git" ]; then
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
    expected_date=$(LC_ALL=C date -u -R -d "@$epoch")
    changelog_date=$(zcat "$scratch"/contents/usr/share/doc/*/changelog.gz | sed -n 's/^ -- .*>  //p')
    [ "$changelog_date" = "$expected_date" ] ||
        fail "the changelog is dated \"$changelog_date\", not \"$expected_date\" (SOURCE_DATE_EPOCH $epoch)"
fi
if [ "$rebuilds" = yes ]; then
    bash "$source_dir/tests/reproducible/run.sh" "$scratch/reproducible" deb web ||
        fail "the package or the web page is not reproducible"
fi

notes=$(grep -h '^I: ' "$scratch/lintian.log" "$scratch/appstream.log" || true)
echo "package check ($release, lintian $(lintian --print-version)," \
    "$(appstreamcli --version | head -n 1)): $(basename "$deb"), $(stat -c %s "$deb") bytes;" \
    "no error and no warning${notes:+; notes:}"
[ -z "$notes" ] || sed "s/^/  /" <<<"$notes"
echo "$deb" >"$scratch/deb"
