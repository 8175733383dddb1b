#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# Any arguments are passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target sushi sushi-levels
exec ./build/app/game/sushi "$@"
