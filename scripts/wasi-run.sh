#!/bin/sh
# Runs a wasm32-wasi program of the browser build under Node's WASI: scripts/wasi-run.sh P.wasm ARGS
# (Node 18 still asks for the flag that Node 20 dropped.)
here=$(dirname "$0")
flags=--no-warnings
case "$(node --version)" in
  v1[0-9].*) flags="$flags --experimental-wasi-unstable-preview1" ;;
esac
exec node $flags "$here/wasi-run.mjs" "$@"
