#!/usr/bin/env bash
# Runs the fuzz targets with libFuzzer under AddressSanitizer and UBSan for a given time each.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      default: 600 seconds, every target
# FUZZ_JOBS targets run at once (default 3), at low priority. Each grows a working corpus in
# build-fuzz/corpus/TARGET from the seeds in fuzz/corpus/TARGET; inputs that crash, leak or
# hang land in build-fuzz/crashes/TARGET. Fix the fault, then add the input to the seeds so that
# the test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(ls fuzz/corpus))
fi
jobs=${FUZZ_JOBS:-3}

bash scripts/install-deps.sh
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUSHI_FUZZ=ON -DSUSHI_SANITIZE=ON \
  -DSUSHI_BUILD_TESTS=OFF -DSUSHI_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local target=$1
  local corpus=$build/corpus/$target crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes"
  nice -n 10 "$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
    >"$build/$target.log" 2>&1 || true
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-14s %14s %10s %8s\n' target executions per-second crashes
for target in "${targets[@]}"; do
  log=$build/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "$build/crashes/$target" -type f | wc -l)
  printf '%-14s %14s %10s %8s\n' "$target" "${runs:-?}" "${rate:-?}" "$found"
  if [ "$found" -ne 0 ] || [ -z "$runs" ]; then status=1; fi
done
exit $status
