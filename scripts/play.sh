#!/usr/bin/env bash
# Installs what is missing, builds, assembles the data root and starts the
# four-day campaign. Extra arguments go to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
exec build/game/hollowmere "$@"
