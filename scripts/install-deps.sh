#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; skips what is already there.
# Packages named as arguments are installed with them (the browser build's own: npm, chromium).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-ttf-dev libstb-dev nlohmann-json3-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-mixer-dev libasound2-dev libpng-dev clang libclang-rt-14-dev xvfb xauth xdotool imagemagick)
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
# A fresh machine often runs its own updates at boot: wait for their lock (in seconds, e.g.
# SUSHI_APT_LOCK_WAIT=1800 on a slow first boot) instead of failing at once.
lock_wait=${SUSHI_APT_LOCK_WAIT:-600}
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_wait")
echo "Installing: ${missing[*]}"
# A mirror that answers badly for a moment fails the update; one more try after a pause.
if ! "${apt[@]}" update -qq; then
  echo "apt-get update failed; trying once more in 15 s" >&2
  sleep 15
  "${apt[@]}" update -qq
fi
"${apt[@]}" install -y -qq "${missing[@]}"
