#!/usr/bin/env bash
# Builds the game (installing the Debian packages it needs when missing)
# and starts it from data/, where it finds its two pictures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh" --play
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=OFF
cmake --build "$root/build" -j"$(nproc)" --target zorvik
cd "$root/data"
exec "$root/build/game/zorvik"
