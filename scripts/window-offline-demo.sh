#!/usr/bin/env bash
# The offline card in the real window under Xvfb: the game plays, the dev build's N key takes the
# network away and gives it back, and the card's Retry button is clicked. Writes four screenshots
# to the folder given (default /tmp/sushi-offline-demo). Needs xvfb-run, xdotool and ImageMagick's
# import (scripts/install-deps.sh installs them) and a built game (build/app/game/sushi).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-/tmp/sushi-offline-demo}"
mkdir -p "$out"
rm -rf "$out/content" "$out/data"
cp -r "$root/content" "$out/content"
# Retry only matters when the card waits for it: the shipped scene closes it by itself.
sed -i 's/"AutoClose": true/"AutoClose": false/' "$out/content/scenes/GameScene.scene"
export SUSHI="$root/build/app/game/sushi" OUT="$out"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$SUSHI" --dev --content "$OUT/content" --data-dir "$OUT/data" --trace "$OUT/trace.jsonl" &
  game=$!
  sleep 5
  window=$(xdotool search --onlyvisible --name "." | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 4))
  import -window root "$OUT/1-playing.png"
  xdotool key n; sleep 1.5
  import -window root "$OUT/2-offline.png"
  xdotool key n; sleep 1.5
  import -window root "$OUT/3-online-waiting-for-retry.png"
  # The Retry button: 960 of 2400 reference units up from the bottom, in the middle.
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 1440 / 2400)) click 1; sleep 1.5
  import -window root "$OUT/4-after-retry.png"
  kill $game; wait $game || true
'
grep -E "\"network\"|offline_retry" "$out/trace.jsonl"
echo "screenshots in $out"
