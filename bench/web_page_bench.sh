#!/usr/bin/env bash
# The web page's weight and its behaviour in a headless Chromium (or the
# engine ZORVIK_BROWSER names: firefox, webkit):
#   bench/web_page_bench.sh [build folder] [runs]
# Builds the page (tools/build-web.sh, in build-web/) and the same page
# with SDL 1.2's polling wait (in build-web-polling/), prints the size of
# each of the page's files, uncompressed and gzipped (-9), and their
# totals, then runs web_page_bench on both pages (runs loads each, default
# 7), each beside the floor (bench/web_floor/: a bare page that paints a
# canvas on a key, measured the same way). Needs the build folder configured with -DZORVIK_WEB_TESTS=ON and its
# `benchmarks` target built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
runs="${2:-7}"

site="$(bash "$root/tools/build-web.sh" "$root/build-web" | tail -n 1)"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$root/build-web-polling" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DZORVIK_WEB_POLLING_WAIT=ON >/dev/null
cmake --build "$root/build-web-polling" -j"$(nproc)" >/dev/null
polling_site="$root/build-web-polling/site"

echo "== the page's files (bytes, and gzipped with -9)"
total=0
total_gzipped=0
for file in "$site"/*; do
    case "$(basename "$file")" in
        # The home screen's icons: fetched only to install the page.
        icon-*.png | apple-touch-icon.png)
            printf '%-22s %8d          (installing only)\n' "$(basename "$file")" \
                "$(stat -c %s "$file")"
            continue ;;
    esac
    size=$(stat -c %s "$file")
    gzipped=$(gzip -9c "$file" | wc -c)
    printf '%-22s %8d %8d\n' "$(basename "$file")" "$size" "$gzipped"
    total=$((total + size))
    total_gzipped=$((total_gzipped + gzipped))
done
printf '%-22s %8d %8d   (%d KiB, %d KiB gzipped)\n' total "$total" "$total_gzipped" \
    $(((total + 1023) / 1024)) $(((total_gzipped + 1023) / 1024))

echo "== the page, waiting on its events"
"$build/bench/web_page_bench" "$site" "$runs"
echo "== the same page with SDL 1.2's polling wait (a look every 10 ms)"
"$build/bench/web_page_bench" "$polling_site" "$runs"
