#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, but only
# those that are missing, so a second run costs nothing. Extra package names
# given as arguments are installed the same way (the fuzz build's compiler).
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-gfx-dev
  nlohmann-json3-dev libcli11-dev libssl-dev libfontconfig-dev libpng-dev libmp3lame-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra
  xvfb xdotool x11-utils imagemagick openbox
  python3-jsonschema gettext
  dpkg-dev lintian appstream desktop-file-utils man-db groff-base
  "$@"
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
