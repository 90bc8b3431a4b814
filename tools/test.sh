#!/usr/bin/env bash
# Installs every package the tests need, then passes every test. On this
# machine:
#   1. the normal build: unit, end-to-end and soak tests (the soak also
#      under valgrind's memcheck), and the benchmarks must build;
#   2. where the build's SDL is classic SDL 1.2 and sdl12-compat sits
#      beside it (Debian 12's libsdl1.2-compat), the same binaries' tests
#      again with sdl12-compat loaded in its place;
#   3. the end-to-end tests once more with the game as a Wayland client of
#      a headless sway, on sdl12-compat (Debian 12: the one beside the
#      classic library);
#   W. the web page built with this release's emscripten
#      (tools/build-web.sh, in build-web/) and the end-to-end tests once
#      more with the game as that page in a headless Chromium;
#   4. the same suite built with AddressSanitizer and
#      UndefinedBehaviorSanitizer, in build-asan/;
#   5. each fuzz target for FUZZ_SECONDS seconds (default 60), in build-fuzz/;
#   6. the Debian package built (build-deb/) and checked with this
#      release's lintian, appstreamcli and desktop-file-validate, and
#      built twice more from copies of the checkout to show it reproducible;
# and in throwaway roots made with debootstrap (build-roots/), from the
# mirror this machine's apt uses:
#   7. the package installed, started and purged in fresh Debian 12, 13 and
#      testing roots, and piuparts on each (tests/package/install.sh);
#   8. on Debian 12 or 13, the other of the two: stages 1, 2, 3, W and 6
#      with that release's compilers, libraries, emscripten, Chromium and
#      package tools (Debian 12 has classic SDL 1.2 and sdl12-compat,
#      Debian 13 sdl12-compat on SDL 2);
#   9. Debian testing: stages 1, 3 and W on sdl12-compat on sdl2-compat on
#      SDL 3, with its own emscripten and Chromium.
# The sanitizer and fuzz stages are built once, on this machine.
#   tools/test.sh             every stage
#   tools/test.sh --here      stages 1 to 6, no roots
#   tools/test.sh --release   stages 1, 2, 3, W and 6: what stage 8 runs in its root
#   tools/test.sh --suite     stages 1, 3 and W: what stage 9 runs in its root
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
mode="${1:-all}"
case "$mode" in
    all | --here | --release | --suite) ;;
    *) sed -n '2,35p' "$0" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { sed -n '2,35p' "$0" >&2; exit 2; }
this_release="$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")"

stage() { printf '\n== %s: %s (%s)\n' "$this_release" "$1" "$(date -u +%H:%M:%S)"; }
# Ends the whole command, saying why: a stage that should run here cannot.
cannot_run() {
    printf '\n== %s: FAILED: %s\n' "$this_release" "$1" >&2
    exit 1
}

# A desktop session gives every program a private runtime folder, and
# SDL 3 complains on standard error without one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$root/build-runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi

normal_build() {
    stage "normal build and its tests"
    local wayland_rig=OFF
    [ -z "$(wayland_settings)" ] || wayland_rig=ON
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON \
        -DZORVIK_WAYLAND_TESTS="$wayland_rig" -DZORVIK_WEB_TESTS=ON
    cmake --build "$root/build" -j"$jobs"
    cmake --build "$root/build" -j"$jobs" --target benchmarks
    # The page's own tests (label web) run in the web stage, on the page.
    ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -LE web
    show_loaded_sdl
}

# What the game loaded, as the library check read it off its memory maps.
show_loaded_sdl() {
    ctest --test-dir "$root/build" -R '^e2e[.]GameWindowTest[.]RunsOnTheExpectedSdl$' -V |
        grep -o 'the game loaded .*' | sed "s/^/$this_release: /"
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
        if pkg-config --exists 'sdl < 1.2.50'; then
            cannot_run "the build's SDL is classic SDL 1.2 but libsdl1.2-compat is not installed: no run on sdl12-compat"
        fi
        stage "no classic SDL with sdl12-compat beside it: the build's own SDL was tested"
        return
    fi
    # The tests check that they and the game really load sdl12-compat.
    # memcheck is left out: SDL 2 under it would take over an hour.
    stage "the normal build's tests again on sdl12-compat ($folder)"
    (
        export LD_LIBRARY_PATH="$folder${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
        export ZORVIK_EXPECT_SDL=sdl12-compat
        ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -E '^soak_memcheck$' -LE web
        show_loaded_sdl
    )
}

# The user that sway, the game and the input tools run as in the Wayland
# run when the tests run as root, which sway refuses.
wayland_user=zorvik-e2e

# The settings of this release's end-to-end run as a Wayland client, one
# NAME=value a line, or nothing where there is none. Classic SDL 1.2 has
# no Wayland driver, so Debian 12's runs on the sdl12-compat beside it;
# elsewhere sdl12-compat is the only SDL 1.2, over SDL 2 (Debian 13) or
# over sdl2-compat on SDL 3 (testing, whose root is told so through
# ZORVIK_EXPECT_SDL). The harness sets SDL_VIDEODRIVER=wayland, which
# SDL 2 needs and SDL 3 takes by default.
wayland_settings() {
    case "$this_release" in
        bookworm)
            local folder
            folder="$(compat_folder)"
            [ -z "$folder" ] || printf '%s\n' "LD_LIBRARY_PATH=$folder" ZORVIK_EXPECT_SDL=sdl12-compat
            ;;
        *)
            if pkg-config --exists 'sdl >= 1.2.50'; then
                printf '%s\n' "ZORVIK_EXPECT_SDL=${ZORVIK_EXPECT_SDL:-sdl12-compat}"
            fi
            ;;
    esac
}

# Whether the Wayland user may run or enter each path given, asked of a
# program running as that user: setpriv still has root's capabilities
# when it starts a program, so a program that starts proves nothing.
wayland_user_reaches() {
    local path
    for path in "$@"; do
        setpriv --reuid="$wayland_user" --regid="$wayland_user" --clear-groups test -x "$path" ||
            return 1
    done
}

wayland_run() {
    local settings
    mapfile -t settings < <(wayland_settings)
    if [ ${#settings[@]} -eq 0 ]; then
        cannot_run "no sdl12-compat, which alone has a Wayland driver: no run as a Wayland client"
    fi
    # What the Wayland user runs or enters: the game, the input client and
    # the folder that holds the tests' scratch folders (the harness's
    # temporary folder).
    local programs=("$root/build/game/zorvik" "$root/build/tests/e2e/wayland_input")
    local scratch_parent="${TMPDIR:-/tmp}"
    (
        if [ "$(id -u)" -eq 0 ]; then
            id -u "$wayland_user" >/dev/null 2>&1 ||
                useradd --system --create-home --shell /usr/sbin/nologin "$wayland_user"
            export ZORVIK_WAYLAND_USER="$wayland_user"
            if ! wayland_user_reaches "${programs[@]}" "$scratch_parent"; then
                # A build out of the user's reach (under /root, say) runs
                # its programs from copies in a folder of their own, and
                # its scratch folders beside them, all open to the user.
                local reachable
                reachable="$(mktemp -d /var/tmp/zorvik-wayland.XXXXXX)"
                trap 'rm -rf "$reachable"' EXIT
                chmod 755 "$reachable"
                mkdir -m 755 "$reachable/programs" "$reachable/tmp"
                cp "${programs[@]}" "$reachable/programs/"
                export ZORVIK_WAYLAND_PROGRAMS="$reachable/programs" TMPDIR="$reachable/tmp"
                wayland_user_reaches "$reachable"/programs/* "$TMPDIR" ||
                    cannot_run "$wayland_user cannot reach $reachable: no Wayland run"
                stage "the build is out of $wayland_user's reach: its game and wayland_input run from copies in $reachable"
            fi
        fi
        stage "the end-to-end tests again as a Wayland client of a headless sway (${settings[*]})"
        export "${settings[@]}" ZORVIK_E2E_SERVER=wayland
        ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -L e2e
        show_loaded_sdl
    )
}

web_run() {
    local emscripten
    emscripten="$(emcc --version | grep -oE '[0-9]+[.][0-9]+[.][0-9]+' | head -n 1)"
    stage "the web page (emscripten $emscripten) and the end-to-end tests in headless $(chromium --version)"
    bash "$root/tools/build-web.sh" "$root/build-web"
    (
        export ZORVIK_E2E_SERVER=web ZORVIK_WEB_SITE="$root/build-web/site" ZORVIK_EXPECT_SDL=emscripten
        ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -L 'e2e|web'
        show_loaded_sdl
        # The same plays in the other engines: Gecko through WebDriver BiDi,
        # WebKit through WebKitWebDriver (on an Xvfb server of its own).
        stage "the end-to-end tests of the web page in headless $(firefox-esr --version)"
        ZORVIK_BROWSER=firefox ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -L 'e2e|web'
        stage "the end-to-end tests of the web page in WebKitGTK (webkit2gtk-driver)"
        ZORVIK_BROWSER=webkit ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -L 'e2e|web'
    )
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

package_check() {
    stage "the Debian package, checked with this release's tools and built again to show it reproducible"
    bash "$root/tests/package/check.sh" "$root/build-package-test"
}

# --- The roots ---------------------------------------------------------

roots="$root/build-roots"
# Background jobs, by name: their process ids, and their logs in $roots.
declare -A job_pids=()

start_job() {
    local name="$1"
    shift
    "$@" >"$roots/$name.log" 2>&1 &
    job_pids[$name]=$!
}

# Waits for a background job; on failure shows the end of its log.
finish_job() {
    local name="$1" status=0
    wait "${job_pids[$name]}" || status=$?
    unset "job_pids[$name]"
    if [ "$status" -ne 0 ]; then
        echo "$name failed (status $status); the end of $roots/$name.log:" >&2
        tail -n 60 "$roots/$name.log" >&2
    fi
    return "$status"
}

# The releases whose suite runs in a root of its own, and what runs there.
other_releases() {
    case "$this_release" in
        bookworm) echo "trixie testing" ;;
        trixie) echo "bookworm testing" ;;
        *) echo "testing" ;;
    esac
}
root_mode() { [ "$1" = testing ] && echo --suite || echo --release; }
# Which SDL stage 1 must find loaded in each release's root.
expected_sdl() {
    case "$1" in
        bookworm) echo classic ;;
        trixie) echo sdl12-compat ;;
        testing) echo sdl12-compat-sdl3 ;;
    esac
}

remove_roots() {
    local release
    for job in "${job_pids[@]}"; do kill "$job" 2>/dev/null || true; done
    wait 2>/dev/null || true
    for release in $(other_releases); do
        bash "$root/tools/debian-root.sh" remove "$roots/$release"
    done
}

# Makes the root of one release with its packages installed and this
# checkout copied to /src, its build folders left out.
prepare_root() {
    local release="$1" dir="$roots/$1"
    bash "$root/tools/debian-root.sh" remove "$dir"
    bash "$root/tools/debian-root.sh" make "$release" "$dir"
    mkdir "$dir/src"
    tar -C "$root" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$dir/src" -xf -
    bash "$root/tools/debian-root.sh" run "$dir" sh -c 'apt-get update -q && bash /src/tools/install-deps.sh'
}

run_in_release_root() {
    local release="$1"
    stage "Debian $release, in $roots/$release: tools/test.sh $(root_mode "$release")"
    bash "$root/tools/debian-root.sh" run "$roots/$release" \
        env ZORVIK_EXPECT_SDL="$(expected_sdl "$release")" bash /src/tools/test.sh "$(root_mode "$release")"
    bash "$root/tools/debian-root.sh" remove "$roots/$release"
}

every_stage() {
    mkdir -p "$roots"
    trap remove_roots EXIT
    # The roots download and unpack while this machine builds and tests.
    local release
    for release in $(other_releases); do
        start_job "root-$release" prepare_root "$release"
    done
    normal_build
    compat_run
    wayland_run
    web_run
    sanitizer_build
    fuzzing
    package_check
    start_job package-install bash "$root/tests/package/install.sh" \
        "$(cat "$root/build-package-test/deb")" "$root/build-package-test"
    for release in $(other_releases); do
        stage "waiting for the Debian $release root"
        finish_job "root-$release"
        run_in_release_root "$release"
    done
    stage "waiting for the package install test (6)"
    finish_job package-install
    cat "$roots/package-install.log"
    trap - EXIT
}

bash "$root/tools/install-deps.sh"
case "$mode" in
    all) every_stage ;;
    --here) normal_build; compat_run; wayland_run; web_run; sanitizer_build; fuzzing; package_check ;;
    --release) normal_build; compat_run; wayland_run; web_run; package_check ;;
    --suite) normal_build; wayland_run; web_run ;;
esac
stage "every stage passed"
