#!/usr/bin/env bash
# Plays one headless playtest with the desktop program and with the browser build's program
# (under Node's WASI) and checks that their traces are equal line for line. Each run gets its
# own fresh data folder, whose path is the one thing allowed to differ.
#   scripts/web-trace-check.sh DESKTOP_PROGRAM WASM_PROGRAM SCRIPT
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 DESKTOP_PROGRAM WASM_PROGRAM SCRIPT" >&2
  exit 2
fi
desktop=$1 wasm=$2 script=$3
here=$(cd "$(dirname "$0")" && pwd)
for f in "$desktop" "$wasm" "$script"; do
  if [ ! -f "$f" ]; then
    echo "error: $f is missing (the desktop program comes from 'scripts/test.sh' or 'cmake --build build --target sushi')" >&2
    exit 2
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {
  local side=$1
  shift
  mkdir -p "$tmp/$side"
  "$@" --headless --data-dir "$tmp/$side/data" --script "$script" --trace "$tmp/$side/trace.jsonl" \
    > "$tmp/$side/out.txt" 2>&1 || { echo "error: the $side run failed:" >&2; cat "$tmp/$side/out.txt" >&2; exit 1; }
  sed "s#$tmp/$side/data#DATA#g" "$tmp/$side/trace.jsonl" > "$tmp/$side/trace.txt"
}
run desktop "$desktop"
run wasm "$here/wasi-run.sh" "$wasm"
lines=$(wc -l < "$tmp/desktop/trace.txt")
if ! diff -u "$tmp/desktop/trace.txt" "$tmp/wasm/trace.txt" > "$tmp/diff.txt"; then
  echo "FAILED: the traces differ (desktop $lines lines, wasm $(wc -l < "$tmp/wasm/trace.txt")); first differences:"
  head -40 "$tmp/diff.txt"
  exit 1
fi
if [ "$lines" -eq 0 ]; then
  echo "FAILED: the desktop run wrote no trace"
  exit 1
fi
echo "traces equal: $lines of $lines lines ($(basename "$script"))"
