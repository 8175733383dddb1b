#!/usr/bin/env bash
# Builds the browser build into build-web/site/ without serving it (scripts/play.sh --web serves
# it): the wasm32-wasi runtime (scripts/web-runtime.sh, cached outside the work tree), the
# module (wasm-opt -Oz), the content pack, and the page, manifest and service worker from web/.
# Prints the sizes gzipped beside the desktop program's when build/ has one.
#   SUSHI_WEB_TARGETS="..."  what to build in build-web (default: the page's module only)
#   SUSHI_JOBS=N             build jobs (default: every core)
#   SUSHI_WEB_NAMES=1        keep the module's function names, for a browser profile
#                            (bench/web/profile.mjs); the module is then about three times larger
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
sysroot=$(bash scripts/web-runtime.sh | tail -n 1)

build=build-web
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WasiToolchain.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DSUSHI_WASI_SYSROOT="$sysroot" -DSUSHI_WEB_NAMES="${SUSHI_WEB_NAMES:-0}" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "${SUSHI_JOBS:-$(nproc)}" --target ${SUSHI_WEB_TARGETS:-sushi-web}

module=$build/app/web/sushi-web.wasm
optimized=$build/sushi-web.opt.wasm
if [ "${SUSHI_WEB_NAMES:-0}" = 1 ]; then
  # The pass clang runs at link (-Os), then this script's, both keeping the names.
  wasm-opt -Os -g --strip-dwarf "$module" -o "$optimized.tmp"
  wasm-opt -Oz -g --strip-dwarf --strip-producers "$optimized.tmp" -o "$optimized"
  rm -f "$optimized.tmp"
else
  wasm-opt -Oz --strip-debug --strip-producers "$module" -o "$optimized"
fi

if [ ! -d web/node_modules/@bjorn3/browser_wasi_shim ] || [ web/package-lock.json -nt web/node_modules ]; then
  command -v npm >/dev/null || bash scripts/install-deps.sh npm
  (cd web && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
  touch web/node_modules
fi
node web/tools/build-site.mjs --wasm "$optimized" --out "$build/site"

gz() { gzip -9 -c "$1" | wc -c; }
kb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }
wasm_raw=$(wc -c < "$build/site/sushi-web.wasm")
wasm_gz=$(gz "$build/site/sushi-web.wasm")
pack_gz=$(gz "$build/site/content.pack")
echo "browser build: $build/site"
echo "  module:  $(kb "$wasm_raw"), $(kb "$wasm_gz") gzipped (goal 0.70 MB gzipped)"
echo "  content: $(kb "$pack_gz") gzipped, fonts included (goal 0.30 MB gzipped)"
if [ -x build/app/game/sushi ]; then
  strip -o "$build/sushi-desktop.stripped" build/app/game/sushi
  desk=$(wc -c < "$build/sushi-desktop.stripped")
  echo "  desktop program (build/app/game/sushi, stripped): $(kb "$desk"), $(kb "$(gz "$build/sushi-desktop.stripped")") gzipped"
  rm -f "$build/sushi-desktop.stripped"
fi
