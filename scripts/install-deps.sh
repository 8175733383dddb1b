#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; skips what is already there.
# Packages named as arguments are installed with them (the browser build's own: npm, chromium).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-ttf-dev libstb-dev nlohmann-json3-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-mixer-dev clang libclang-rt-14-dev xvfb xauth xdotool imagemagick)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
