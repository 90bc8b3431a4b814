#!/usr/bin/env bash
# Installs every package the tests need, then passes every test:
#   1. the normal build: unit, end-to-end and soak tests (the soak also
#      under valgrind's memcheck), and the benchmarks must build;
#   2. where the build's SDL is classic SDL 1.2 and sdl12-compat sits
#      beside it (Debian 12's libsdl1.2-compat), the same binaries' tests
#      again with sdl12-compat loaded in its place;
#   3. the same suite built with AddressSanitizer and
#      UndefinedBehaviorSanitizer, in build-asan/;
#   4. each fuzz target for FUZZ_SECONDS seconds (default 60), in build-fuzz/;
#   5. the Debian package (tests/package/run.sh): built in build-deb/,
#      checked, installed, started, purged in Debian 12 and 13 roots;
#   6. on Debian 12 or 13, stages 1 to 4 once more on the other release, in
#      a throwaway root (build-roots/) made with debootstrap: Debian 12 has
#      classic SDL 1.2, Debian 13 only sdl12-compat.
#   tools/test.sh           every stage
#   tools/test.sh --here    stages 1 to 4, no roots (what stage 6 runs in its root)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
here_only=false
case "${1:-}" in
    --here) here_only=true ;;
    "") ;;
    *) sed -n '2,18p' "$0" >&2; exit 2 ;;
esac

stage() { printf '\n== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }

normal_build() {
    stage "normal build and its tests"
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON
    cmake --build "$root/build" -j"$jobs"
    cmake --build "$root/build" -j"$jobs" --target benchmarks
    ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
}

# The folder of Debian 12's sdl12-compat, when it stands beside a classic
# SDL 1.2 that the build uses; else nothing.
compat_folder() {
    pkg-config --exists 'sdl < 1.2.50' || return 0
    local library
    library="$(dpkg -L libsdl1.2-compat 2>/dev/null | grep '/sdl12-compat/libSDL-1.2.so.0$' || true)"
    [ -z "$library" ] || dirname "$library"
}

compat_run() {
    local folder
    folder="$(compat_folder)"
    if [ -z "$folder" ]; then
        stage "no classic SDL with sdl12-compat beside it: the build's own SDL was tested"
        return
    fi
    # The tests check that they and the game really load sdl12-compat.
    # memcheck is left out: SDL 2 under it would take over an hour.
    stage "the normal build's tests again on sdl12-compat ($folder)"
    LD_LIBRARY_PATH="$folder${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ZORVIK_EXPECT_SDL=sdl12-compat \
        ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -E '^soak_memcheck$'
}

sanitizer_build() {
    stage "sanitizer build and its tests"
    cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON \
        -DZORVIK_SANITIZE=ON -DZORVIK_BENCH=OFF
    cmake --build "$root/build-asan" -j"$jobs"
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
        ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"
}

fuzzing() {
    stage "fuzz targets, ${FUZZ_SECONDS:-60} s each"
    bash "$root/tests/fuzz/run.sh" "${FUZZ_SECONDS:-60}" "$root/build-fuzz"
}

# The Debian package: lintian, AppStream, the menu entry, and a fresh
# Debian 12 and 13 root each (ours and piuparts'); logs in build-package-test/.
package_test() {
    stage "the Debian package"
    bash "$root/tests/package/run.sh" "$root/build-package-test"
}

# The other release's root; global, as the clean-up runs at exit.
release_root=""

other_release() {
    local release
    case "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" in
        bookworm) release=trixie ;;
        trixie) release=bookworm ;;
        *) stage "not Debian 12 or 13: no other release to test on"; return ;;
    esac
    release_root="$root/build-roots/$release"
    stage "stages 1 to 4 on Debian $release, in $release_root"
    bash "$root/tools/debian-root.sh" remove "$release_root"
    bash "$root/tools/debian-root.sh" make "$release" "$release_root"
    trap 'bash "$root/tools/debian-root.sh" remove "$release_root"' EXIT
    mkdir "$release_root/src"
    tar -C "$root" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$release_root/src" -xf -
    bash "$root/tools/debian-root.sh" run "$release_root" \
        env FUZZ_SECONDS="${FUZZ_SECONDS:-60}" bash /src/tools/test.sh --here
    bash "$root/tools/debian-root.sh" remove "$release_root"
    trap - EXIT
}

bash "$root/tools/install-deps.sh"
normal_build
compat_run
sanitizer_build
fuzzing
if ! $here_only; then
    package_test
    other_release
fi
stage "every stage passed"
