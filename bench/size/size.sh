#!/usr/bin/env bash
# What the game ships, against its budget: the stripped game program plus the content folder as
# shipped (every file but its documentation, *.md, as the site's content pack takes it),
# beside the bare SDL2 program stripped the same way (the yardstick of what any window costs),
# and the code each of the game's libraries puts in the program (its text and data, measured in
# the program from the symbols each library's objects define; code inlined from a header or a
# template made in several libraries counts in each of them).
#
#   bash bench/size/size.sh [BUILD_DIR]     (default build/)
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
game=$build/app/game/sushi
bare=$build/bench/startup/bench_bare_sdl
[ -x "$game" ] || { echo "size.sh: no game program at $game (build the 'sushi' target)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
strip -o "$tmp/sushi" "$game"
game_bytes=$(stat -c %s "$tmp/sushi")
content_bytes=$(find "$here/content" -type f ! -name '*.md' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
docs_bytes=$(find "$here/content" -type f -name '*.md' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
total=$((game_bytes + content_bytes))
budget=$((2 * 1024 * 1024))
mib() { awk -v b="$1" 'BEGIN {printf "%.2f MiB", b / 1048576}'; }
echo "stripped game program   $(mib "$game_bytes")"
echo "content                 $(mib "$content_bytes")  (its documentation, not shipped: $(mib "$docs_bytes"))"
echo "shipped                 $(mib "$total")  (budget $(mib "$budget"): $([ "$total" -le "$budget" ] && echo within || echo OVER))"
if [ -x "$bare" ]; then
    strip -o "$tmp/bare" "$bare"
    echo "bare SDL2 program       $(mib "$(stat -c %s "$tmp/bare")")  (yardstick)"
fi
# Per library: the symbols each archive defines, summed as they stand in the program.
nm -t d --size-sort -S --defined-only "$game" 2>/dev/null | awk '{print $2 " " $4}' | sort -k2 > "$tmp/program"
echo "code and data in the program, per library:"
for lib in "$build"/libsushi_*.a; do
    name=$(basename "$lib" .a)
    nm --defined-only "$lib" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u > "$tmp/$name.syms"
    bytes=$(join -1 2 -2 1 "$tmp/program" "$tmp/$name.syms" 2>/dev/null | awk '{s += $2 + 0} END {print s + 0}')
    printf '  %-22s %s\n' "${name#lib}" "$(mib "$bytes")"
done
