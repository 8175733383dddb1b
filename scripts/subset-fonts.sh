#!/usr/bin/env bash
# Makes the game's shipped fonts: DejaVu Sans and DejaVu Sans Bold from Debian's
# fonts-dejavu-core, cut by fonttools' pyftsubset to the characters the game can show
# (scripts/font-glyphs.py says which and how it finds them), into content/fonts/ beside the
# fonts' licence. Run it again after adding a text with a new character; the output is the
# same for the same sources and packages.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/content/fonts"
source_dir=/usr/share/fonts/truetype/dejavu

missing=()
for p in fonts-dejavu-core fonttools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

mkdir -p "$out"
text="$(mktemp)"
trap 'rm -f "$text"' EXIT
# Debian's python3 (fonttools lives there), not one a version manager put first on the path.
/usr/bin/python3 "$root/scripts/font-glyphs.py" > "$text"

for face in DejaVuSans DejaVuSans-Bold; do
  # Kerning and hinting stay (both rasterisers read them); the legacy kern table too, for
  # readers without GPOS. A fixed timestamp keeps the file the same from run to run.
  SOURCE_DATE_EPOCH=0 pyftsubset "$source_dir/$face.ttf" --text-file="$text" --output-file="$out/$face.ttf" \
    --layout-features='kern' --legacy-kern --hinting --notdef-outline --name-IDs='*' --name-languages='*'
done
cp /usr/share/doc/fonts-dejavu-core/copyright "$out/LICENSE"
echo "Fonts in $out: $(wc -c < "$text") characters; $(du -cb "$out"/*.ttf | tail -1 | cut -f1) bytes"
