#!/usr/bin/env bash
# Builds the Debian package of the game from this checkout:
#   tools/build-deb.sh [BUILD_DIR]     (default build-deb/)
# Configures BUILD_DIR for the prefix /usr with Debian's own compiler and
# linker flags (hardening included), builds the game and packs it with
# CPack; the package, zorvik_<version>_<arch>.deb, lands in BUILD_DIR and
# its path is printed last. Needs what tools/install-deps.sh --play
# installs, and file (CPack's dpkg-shlibdeps step asks it which files are
# programs).
# The package is reproducible: the same sources give the same bytes at any
# path, hour and umask. Every time in it (file times, the archives' and
# gzip's headers, the changelog's date) is SOURCE_DATE_EPOCH, which is the
# last commit's time unless it is set already.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-deb}")"

# Seconds since 1970 (UTC) that stand for when the sources were last
# changed. A checkout has its last commit's time. A copy without .git (the
# test roots get one, made with tar) has no history to ask, and the times
# of its files are those of whoever copied it, so it takes midnight UTC of
# ZORVIK_RELEASE_DATE in CMakeLists.txt: the same for every copy of the
# same sources, and the day the version it builds was released.
source_date_epoch() {
    if [ -e "$root/.git" ]; then
        git -C "$root" log -1 --format=%ct
        return
    fi
    local release_date
    release_date="$(sed -n 's/^set(ZORVIK_RELEASE_DATE \([0-9-]*\))$/\1/p' "$root/CMakeLists.txt")"
    [ -n "$release_date" ] || {
        echo "build-deb.sh: no .git and no ZORVIK_RELEASE_DATE in CMakeLists.txt" >&2
        exit 1
    }
    date -u -d "$release_date" +%s
}
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(source_date_epoch)}"
export SOURCE_DATE_EPOCH
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" +'%F %T') UTC)" >&2
# CPack gives the folders it makes in the package, and the .deb's own
# members, the umask's modes: under 077 the package's folders would open
# to root alone.
umask 022

# Given on the command line, not in the environment, which CMake reads only
# when it first configures a build folder.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags maps the folder it runs in to "." in the file names that
# the compiler writes (debug information, and through it the build ID that
# stays in the stripped binary), so it runs in the checkout. The build
# folder, wherever it lies, is mapped to "./build-deb" (the last matching
# map wins).
flags() { (cd "$root" && dpkg-buildflags --get "$1"); }
prefix_map="-ffile-prefix-map=$build=./build-deb"
cmake -S "$root" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVIK_TESTS=OFF -DZORVIK_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS) $prefix_map" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
# A game built without speech-dispatcher's header would ignore --speak and
# the menu entry's "Play with speech": no package is made of it.
if grep -q '^ZORVIK_SPEECHD_INCLUDE_DIR:PATH=.*NOTFOUND$' "$build/CMakeCache.txt"; then
    echo "build-deb.sh: libspeechd.h is missing (tools/install-deps.sh --play installs libspeechd-dev)" >&2
    exit 1
fi
cmake --build "$build" -j"$(nproc)" --target zorvik packaging_files
rm -f "$build"/zorvik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zorvik_*.deb
