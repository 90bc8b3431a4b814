#!/usr/bin/env bash
# The Debian package, built, checked and tried as a player would get it:
#   tests/package/run.sh [SCRATCH]      (default build-package-test/)
# 1. tests/package/check.sh: builds the package (in build-deb/) and checks
#    it with this release's lintian, appstreamcli and desktop-file-validate;
# 2. tests/package/install.sh: installs, starts and purges it in fresh
#    Debian 12, 13 and testing roots, and runs piuparts on each.
# Logs stay in SCRATCH.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(realpath -m "${1:-$source_dir/build-package-test}")
bash "$source_dir/tests/package/check.sh" "$scratch"
bash "$source_dir/tests/package/install.sh" "$(cat "$scratch/deb")" "$scratch"
