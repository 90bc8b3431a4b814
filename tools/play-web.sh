#!/usr/bin/env bash
# Builds the web page (tools/build-web.sh) and serves it on loopback only:
#   tools/play-web.sh [PORT]     (default 8000)
# Open the address it prints in a browser; Ctrl+C stops the server. The
# site folder is static: any web server serves it as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8000}"
site="$(bash "$root/tools/build-web.sh" | tail -n 1)"
echo "Zorvik Mind is at http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
