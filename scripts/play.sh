#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# Any arguments are passed to the game (try --help).
#   --web [PORT]   builds the browser build (scripts/web.sh) and serves build-web/site on a
#                  loopback port (8080 by default), printing the address to open
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--web" ]; then
  port=${2:-8080}
  case "$port" in
    ''|*[!0-9]*) echo "error: --web takes a port number, not '$port'" >&2; exit 2 ;;
  esac
  bash scripts/web.sh
  exec node web/tools/serve.mjs build-web/site "$port"
fi

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target sushi sushi-levels
exec ./build/app/game/sushi "$@"
