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
#      more with the game as that page in a headless Chromium, then the
#      page read aloud by Orca in Firefox and Chromium (not in Debian
#      testing's root, stage 9);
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
    *) sed -n '2,37p' "$0" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { sed -n '2,37p' "$0" >&2; exit 2; }
this_release="$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")"

stage() { printf '\n== %s: %s (%s)\n' "$this_release" "$1" "$(date -u +%H:%M:%S)"; }

# Each stage's wall time, for the table printed at the end: a slow stage
# shows at once, and so does the one that failed.
timed_names=()
timed_seconds=()
command_started=$SECONDS
timed() {
    local name="$1" started=$SECONDS
    shift
    timed_names+=("$name")
    timed_seconds+=(-1)  # still running: a failure stops the command here
    "$@"
    timed_seconds[-1]=$((SECONDS - started))
}
show_times() {
    local index seconds
    printf '\n== %s: the stages'"'"' times (%s cores)\n' "$this_release" "$jobs"
    for index in "${!timed_names[@]}"; do
        seconds=${timed_seconds[$index]}
        if [ "$seconds" -lt 0 ]; then
            printf '%7s  %s\n' failed "${timed_names[$index]}"
        else
            printf '%3d:%02d  %s\n' $((seconds / 60)) $((seconds % 60)) "${timed_names[$index]}"
        fi
    done
    seconds=$((SECONDS - command_started))
    printf '%3d:%02d  %s\n' $((seconds / 60)) $((seconds % 60)) "in all"
}
trap show_times EXIT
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

# The tests' builds keep line numbers for the stack traces of a failure
# (-g1) and leave out the rest of the debug information, which took a
# third of their compile time; the game's own optimisation stays -O2.
# AddressSanitizer's build is at -O1, as its manual advises: fast enough
# to run every test, and quicker to build.
test_build_flags="-O2 -g1 -DNDEBUG"
sanitizer_build_flags="-O1 -g1 -DNDEBUG"

normal_build() {
    stage "normal build and its tests"
    local wayland_rig=OFF
    [ -z "$(wayland_settings)" ] || wayland_rig=ON
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$test_build_flags" \
        -DZORVIK_WAYLAND_TESTS="$wayland_rig" -DZORVIK_WEB_TESTS=ON
    cmake --build "$root/build" -j"$jobs"
    # A root's release builds no benchmarks and leaves out the soak under
    # memcheck: both are this machine's, for the two-core budget of CI.
    local leave_out=()
    if [ "$mode" = all ] || [ "$mode" = --here ]; then
        cmake --build "$root/build" -j"$jobs" --target benchmarks
    else
        leave_out=(-E '^soak_memcheck$')
    fi
    # The page's own tests (label web) and Orca's (label screen-reader)
    # run in the web stage, on the page.
    ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -LE 'web|screen-reader' "${leave_out[@]}"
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
        ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -E '^soak_memcheck$' -LE 'web|screen-reader'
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

# What Firefox and WebKit play of the page, where Chromium plays all of
# it: the rig's own tests in that engine, the window and the exact board
# after the fade, a win and a loss by keys and by clicks, letters, the
# idle page, Escape and playing again, the offline reload, and the board
# crisp at three pixel ratios and at two device pixels a game pixel on a
# ratio of 1 (WebKit's one scaled board). The rest (bursts of input, the
# page's failures, every other ratio, phones) is the same page code, which
# Chromium's run covers; a whole run in each engine would not fit the
# two-core budget of CI (see docs/TESTING.md).
# (ctest matches the names as discovered, a case's "# GetParam() = ..."
# after a space.)
other_engine_tests='BrowserTest|GameWindowTest|PlayTest[.][A-Za-z]+/(Keys|Mouse)( |$)|LettersTest[.][A-Za-z]+/(Win|Loss)WithLetters( |$)|WebPageTest[.](IdlePage|PlaysOffline)|WebPageAgainTest|WebPageLanguageTest|WebKeepTest[.](TwoRowsReloaded|BackAndForward)|WebScreenCaseTest[.][A-Za-z]+/Desktop(1000x700At(1|15|2)|1200x1000At1)( |$)'

# What a root's release plays of its own page, in its Chromium: the same
# plays, and what its emscripten alone could change beside them: the
# page's failures to load a file, its weight, bursts of keys and clicks
# through its SDL's event queue, and one phone's taps. Debian keeps every
# release on the same Chromium release, so the rest of the page's tests,
# its own code in that same browser, play once, on the machine; at two cores the whole set in both roots would
# cost some 16 minutes of the budget (docs/TESTING.md).
# (ctest's expressions hold at most ten groups, the engines' set nine.)
root_page_tests="$other_engine_tests|WebPageFailureTest|WebPageTest[.]WeighsAtMost200KiB|EventWaitTest[.]KeyBursts|EventWaitTest[.]ClickBursts|/Phone390x844At3 "

web_run() {
    local emscripten
    emscripten="$(emcc --version | grep -oE '[0-9]+[.][0-9]+[.][0-9]+' | head -n 1)"
    stage "the web page (emscripten $emscripten) and the end-to-end tests in headless $(chromium --version)"
    bash "$root/tools/build-web.sh" "$root/build-web"
    (
        export ZORVIK_E2E_SERVER=web ZORVIK_WEB_SITE="$root/build-web/site" ZORVIK_EXPECT_SDL=emscripten
        local only=()
        [ "$mode" = all ] || [ "$mode" = --here ] || only=(-R "$root_page_tests")
        ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -L 'e2e|web' "${only[@]}"
        show_loaded_sdl
        # Orca reading the page aloud in Firefox and Chromium, this
        # release's Orca (Debian testing's root leaves it to the machine's
        # and Debian 13's), on its own: a screen reader's speech follows the
        # machine's load more than any other test's.
        if [ "$mode" != --suite ]; then
            stage "the page read aloud by Orca $(orca --version 2>/dev/null | grep -oE '[0-9]+([.][0-9]+)+' | head -n 1) in Firefox and Chromium"
            ctest --test-dir "$root/build" --output-on-failure -j2 -L screen-reader
        fi
        # The same plays in the other engines: Gecko through WebDriver BiDi,
        # WebKit through WebKitWebDriver (on an Xvfb server of its own). A
        # root's release plays its own page in its Chromium alone, for the
        # two-core budget of CI (see docs/TESTING.md); the README's test
        # command on a machine of that release plays all three.
        [ "$mode" = all ] || [ "$mode" = --here ] || return 0
        stage "the page's plays in headless $(firefox-esr --version)"
        ZORVIK_BROWSER=firefox ctest --test-dir "$root/build" --output-on-failure -j"$jobs" \
            -L 'e2e|web' -R "$other_engine_tests"
        stage "the page's plays in WebKitGTK (webkit2gtk-driver)"
        ZORVIK_BROWSER=webkit ctest --test-dir "$root/build" --output-on-failure -j"$jobs" \
            -L 'e2e|web' -R "$other_engine_tests"
    )
}

sanitizer_build() {
    stage "sanitizer build and its tests"
    cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_build_flags" \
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
    # A root's release checks its validators; the rebuilds that show the
    # package and the page reproducible run once, on the machine itself.
    local only=()
    if [ "$mode" = --release ]; then
        only=(--validators-only)
        stage "the Debian package, checked with this release's tools"
    else
        stage "the Debian package, checked with this release's tools and built again to show it reproducible"
    fi
    bash "$root/tests/package/check.sh" "${only[@]}" "$root/build-package-test"
}

# --- The roots ---------------------------------------------------------

roots="$root/build-roots"
# Background jobs, by name: their process ids, and their logs in $roots.
# Each job is a process group of its own (job control, on while it
# starts), so that ending it ends everything it started, debootstrap,
# apt and a root's whole suite included.
declare -A job_pids=()

start_job() {
    local name="$1"
    shift
    set -m
    "$@" >"$roots/$name.log" 2>&1 &
    job_pids[$name]=$!
    set +m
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

# Every process below the one given, one a line, as they stand now.
descendants() {
    local child
    for child in $(pgrep -P "$1" || true); do
        echo "$child"
        descendants "$child"
    done
}

# Run on every way out of the whole command, its failure and SIGINT,
# SIGTERM or SIGHUP included (bash runs the EXIT trap for those): ends
# the jobs still running and the stage in the foreground, then whatever
# still runs inside a root, and leaves nothing mounted. A root that cannot
# be unmounted is left in place, named, rather than deleted below a mount.
remove_roots() {
    local release job status=0 running=()
    for job in "${job_pids[@]}"; do kill -TERM -- "-$job" 2>/dev/null || true; done
    # The stage in the foreground, whole: a signal sent to this shell alone
    # reaches none of it, and its build's compilers are make's children,
    # not this shell's.
    mapfile -t running < <(descendants $$)
    [ ${#running[@]} -eq 0 ] || kill -TERM "${running[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    for release in $(other_releases); do
        bash "$root/tools/debian-root.sh" remove "$roots/$release" || status=1
    done
    # The package install test's roots keep their logs.
    for release in bookworm trixie testing; do
        bash "$root/tools/debian-root.sh" stop "$root/build-package-test/$release" || status=1
    done
    return "$status"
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

# The cores this command may use, one number a line (taskset's limit and
# CI's show here, as they do in nproc).
allowed_cores() {
    local list range
    list="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
    for range in ${list//,/ }; do
        seq "${range%-*}" "${range#*-}"
    done
}

# The cores each root gets of its own when the roots run beside this
# machine's stages, which keep the rest; with fewer than enough for both,
# the roots run one after another once this machine's stages are done.
cores_a_root=2
fewest_cores_here=2

# A root made and then run, in the background, on its own cores (a list
# for taskset): the time of each step goes to $roots/RELEASE.times.
root_beside() {
    local release="$1" cores="$2" started=$SECONDS
    taskset -cp "$cores" "$BASHPID" >/dev/null
    prepare_root "$release"
    echo "$((SECONDS - started))" >"$roots/$release.times"
    started=$SECONDS
    run_in_release_root "$release"
    echo "$((SECONDS - started))" >>"$roots/$release.times"
}

every_stage() {
    mkdir -p "$roots"
    trap 'remove_roots; show_times' EXIT
    local release releases cores
    read -ra releases <<<"$(other_releases)"
    mapfile -t cores < <(allowed_cores)
    local beside=$((${#cores[@]} >= ${#releases[@]} * cores_a_root + fewest_cores_here))
    if [ "$beside" -eq 1 ]; then
        # Each root on cores of its own from the top of the list; this
        # machine's stages keep the rest, and their jobs follow.
        local index=${#cores[@]} list
        for release in "${releases[@]}"; do
            index=$((index - cores_a_root))
            list="$(IFS=,; echo "${cores[*]:index:cores_a_root}")"
            stage "Debian $release: a root of its own on cores $list, beside this machine's stages"
            start_job "root-$release" root_beside "$release" "$list"
        done
        taskset -cp "$(IFS=,; echo "${cores[*]:0:index}")" $$ >/dev/null
        jobs=$index
    else
        # The roots download and unpack while this machine builds and tests.
        for release in "${releases[@]}"; do
            start_job "root-$release" prepare_root "$release"
        done
    fi
    here_stages
    start_job package-install bash "$root/tests/package/install.sh" \
        "$(cat "$root/build-package-test/deb")" "$root/build-package-test"
    for release in "${releases[@]}"; do
        stage "waiting for the Debian $release root"
        if [ "$beside" -eq 1 ]; then
            timed "Debian $release root, beside: waited for after the stages here" \
                finish_job "root-$release"
            local times
            mapfile -t times <"$roots/$release.times"
            timed_names+=("Debian $release root, beside: its packages"
                          "Debian $release root, beside: tools/test.sh $(root_mode "$release")")
            timed_seconds+=("${times[0]}" "${times[1]}")
            sed -n "/the game loaded/p; /the stages' times/,\$p" "$roots/root-$release.log"
        else
            timed "Debian $release root: waiting for its packages" finish_job "root-$release"
            timed "Debian $release root: tools/test.sh $(root_mode "$release")" \
                run_in_release_root "$release"
        fi
    done
    stage "waiting for the package install test (7)"
    timed "7. the package installed in fresh roots: waited for" finish_job package-install
    cat "$roots/package-install.log"
    trap show_times EXIT
}

# Stages 1 to 6, or what of them a root runs.
here_stages() {
    timed "1. normal build and its tests" normal_build
    [ "$mode" = --suite ] || timed "2. sdl12-compat beside classic SDL" compat_run
    timed "3. Wayland client of sway" wayland_run
    timed "W. web page" web_run
    case "$mode" in
        all | --here)
            timed "4. sanitizer build and its tests" sanitizer_build
            timed "5. fuzz targets" fuzzing
            ;;
    esac
    [ "$mode" = --suite ] || timed "6. the Debian package" package_check
}

timed "installing packages" bash "$root/tools/install-deps.sh"
case "$mode" in
    all) every_stage ;;
    *) here_stages ;;
esac
stage "every stage passed"
