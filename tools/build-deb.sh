#!/usr/bin/env bash
# Builds the Debian package of the game from this checkout:
#   tools/build-deb.sh [BUILD_DIR]     (default build-deb/)
# Configures BUILD_DIR for the prefix /usr with Debian's own compiler and
# linker flags (hardening included), builds the game and packs it with
# CPack; the package, zorvik_<version>_<arch>.deb, lands in BUILD_DIR and
# its path is printed last. Needs what tools/install-deps.sh --play
# installs, and file (CPack's dpkg-shlibdeps step asks it which files are
# programs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-deb}"

# Given on the command line, not in the environment, which CMake reads only
# when it first configures a build folder.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVIK_TESTS=OFF -DZORVIK_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" --target zorvik packaging_files
rm -f "$build"/zorvik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zorvik_*.deb
