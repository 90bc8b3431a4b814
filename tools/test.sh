#!/usr/bin/env bash
# Installs every package the tests need, builds the project and runs the
# whole test suite with CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=ON
cmake --build "$root/build" -j"$(nproc)"
cmake --build "$root/build" -j"$(nproc)" --target benchmarks
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
