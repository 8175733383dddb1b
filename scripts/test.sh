#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite, the level check and the fuzz
# corpora, in one of three builds:
#   (no argument)  g++, RelWithDebInfo: the whole suite (build/)
#   --sanitize     g++, Debug (asserts on) at -O1, AddressSanitizer and UBSan with float-to-integer
#                  overflow checks: the whole suite (build-asan/)
#   --tsan         clang, ThreadSanitizer, warnings as errors: the tests labelled `threads` and a
#                  headless game run that plays a level (build-tsan/; only the suites with such
#                  tests are built, no benchmarks or fuzz targets)
#   --web          the browser build (scripts/web.sh, build-web/): the suites built for wasm under
#                  Node's WASI (tests labelled desktop-only are listed, not run), the three-level
#                  playtest's trace against the desktop program's (built in build/ when missing)
#                  and the page test in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."

# A fresh build tree has no record of how long each test takes, so ctest would start the few
# long ones (the soak, the level proofs) in whatever order and end on one of them alone: seed its
# record with their usual costs, so they start first and the short ones fill the other cores.
seed_test_costs() {
  local record="$1/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$record" ]; then
    mkdir -p "$(dirname "$record")"
    cp tests/long-tests.txt "$record"
  fi
}

bash scripts/install-deps.sh

mode=${1:-}
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUSHI_SANITIZE=OFF)
case "$mode" in
  "") ;;
  --sanitize)
    build=build-asan
    # The game's code at -O1 with line tables, as AddressSanitizer advises: the level proofs
    # and the soak run about three times faster than at -O0. The tests' own code stays at -O0,
    # which compiles in half the time and runs as fast here (the work is in the game's code).
    flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DSUSHI_TEST_COMPILE_OPTIONS=-O0
           -DSUSHI_SANITIZE=ON -DSUSHI_BUILD_BENCH=OFF)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  --tsan)
    build=build-tsan
    # Light optimisation and line tables only: the build is the slow part on a small machine.
    # The tests' own code at -O0, as in the AddressSanitizer build.
    flags=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
           "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS=-Werror"
           -DSUSHI_TEST_COMPILE_OPTIONS=-O0
           -DSUSHI_TSAN=ON -DSUSHI_BUILD_BENCH=OFF -DSUSHI_BUILD_FUZZ=OFF -DSUSHI_TESTS_THREADS_ONLY=ON)
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    ;;
  --web)
    # The desktop program whose trace the browser build's must equal: CI's first step has built
    # it already; otherwise only it is built.
    if [ ! -x build/app/game/sushi ]; then
      cmake -S . -B build -G Ninja "${flags[@]}" >/dev/null
      cmake --build build -j "$(nproc)" --target sushi
    fi
    # One wasm tree for the site and the suites.
    SUSHI_WEB_TARGETS=all bash scripts/web.sh
    seed_test_costs build-web
    ctest --test-dir build-web --output-on-failure -j "$(nproc)"
    if [ -f web/test/page-test.mjs ]; then
      # The page test drives Debian's chromium (installed for this mode only).
      bash scripts/install-deps.sh chromium
      node web/test/page-test.mjs build-web/site
    fi
    exit 0
    ;;
  *)
    echo "usage: $0 [--sanitize | --tsan | --web]" >&2
    exit 2
    ;;
esac

jobs=$(nproc)
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

seed_test_costs "$build"
if [ "$mode" != "--tsan" ]; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
  exit 0
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs" -L threads
# The whole game under ThreadSanitizer: the analytics check (and any other worker) runs while
# the first level is played, won and the next one started.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cat > "$data/play.txt" <<'SCRIPT'
until WAITING_INPUT
swipe 2 0 up
swipe 2 2 left
until LEVEL_COMPLETED
wait 1
tap next
until WAITING_INPUT
pause
resume
wait 2
quit
SCRIPT
"$build/app/game/sushi" --headless --data-dir "$data/data" --script "$data/play.txt" --trace "$data/trace.jsonl" \
  --max-seconds 60
echo "headless game run under ThreadSanitizer: ok"
