#!/bin/sh
# Runs a wasm32-wasi program of the browser build under Node's WASI: scripts/wasi-run.sh P.wasm ARGS
# (Node 18 still asks for the flag that Node 20 dropped.)
# V8 runs on one thread: with its background threads, a program that ends while they are still
# tiering its code up now and then brings Node down on its way out (a segfault or "Invalid
# bytecode" after the program has already returned its status).
# Node's WASI calls made through V8's fast API path bring Node down on the way out for some
# programs (a segfault in a keyed-load stub once every test has passed), so they take the ordinary
# path.
here=$(dirname "$0")
flags="--no-warnings --single-threaded --no-turbo-fast-api-calls"
case "$(node --version)" in
  v1[0-9].*) flags="$flags --experimental-wasi-unstable-preview1" ;;
esac
exec node $flags "$here/wasi-run.mjs" "$@"
