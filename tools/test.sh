#!/usr/bin/env bash
# Installs every package the tests need, then passes every test:
#   1. the normal build: unit, end-to-end and soak tests (the soak also
#      under valgrind's memcheck), and the benchmarks must build;
#   2. the same suite built with AddressSanitizer and
#      UndefinedBehaviorSanitizer, in build-asan/;
#   3. each fuzz target for FUZZ_SECONDS seconds (default 60), in build-fuzz/;
#   4. the Debian package (tests/package/run.sh): built in build-deb/,
#      checked, installed, started, purged in Debian 12 and 13 roots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON
cmake --build "$root/build" -j"$jobs"
cmake --build "$root/build" -j"$jobs" --target benchmarks
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON \
    -DZORVIK_SANITIZE=ON -DZORVIK_BENCH=OFF
cmake --build "$root/build-asan" -j"$jobs"
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"

bash "$root/tests/fuzz/run.sh" "${FUZZ_SECONDS:-60}" "$root/build-fuzz"

# The Debian package: lintian, AppStream, the menu entry, and a fresh
# Debian 12 and 13 root each (ours and piuparts'); logs in build-package-test/.
bash "$root/tests/package/run.sh" "$root/build-package-test"
