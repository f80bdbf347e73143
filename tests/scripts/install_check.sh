#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program's
# head-less check from there: it must find its data root in
# <prefix>/share/hollowmere by itself, not in the build tree.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

fail() { echo "$1"; exit 1; }
[ -x "$prefix/bin/hollowmere" ] || fail "no program in bin/"
for f in share/hollowmere/maps/campaign.level.json share/hollowmere/object_presets.json \
         share/hollowmere/rendering/assets/images/world/surface2.png share/applications/hollowmere.desktop \
         share/icons/hicolor/256x256/apps/hollowmere.png share/metainfo/org.hollowmere.Hollowmere.metainfo.xml \
         share/man/man6/hollowmere.6; do
  [ -f "$prefix/$f" ] || fail "missing after install: $f"
done
[ -n "$(ls "$prefix/share/hollowmere/music")" ] || fail "no music installed"
# The Debian package's own layout and documents stay out of a plain install.
[ ! -e "$prefix/games" ] && [ ! -e "$prefix/share/games" ] && [ ! -e "$prefix/share/doc/hollowmere/copyright" ] ||
  fail "a plain install carries the Debian package's files"
# Nothing but the program goes to bin/, and no test program into the data.
[ "$(ls "$prefix/bin")" = "hollowmere" ] || fail "bin/ holds more than the program: $(ls "$prefix/bin")"
[ ! -e "$prefix/share/hollowmere/hollowmere_tests" ] || fail "the test program was installed with the data"
grep -qx 'Icon=hollowmere' "$prefix/share/applications/hollowmere.desktop" || fail "the desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/hollowmere.desktop" || fail "the desktop entry is not valid"
fi

# Started from elsewhere, so nothing relative to the working folder helps.
cd "$work"
status=0
LOCALAPPDATA="$work/user" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$prefix/bin/hollowmere" --headless --check || status=$?
log="$work/user/Hollowmere/game.log"
[ "$status" -eq 0 ] || { cat "$log" || true; fail "the installed program's check exited $status"; }
grep -qF "[LEVEL V3] File: $prefix/share/hollowmere/maps/campaign.level.json" "$log" ||
  { cat "$log"; fail "the installed program did not take the campaign from its own data root"; }
grep -qF "[LEVEL V3] Loaded:" "$log" || { cat "$log"; fail "the installed program did not load the level"; }
# Settings go to the per-user folder, even for a user who could write there.
[ ! -e "$prefix/share/hollowmere/saves" ] || fail "the installed program wrote into its data root"
echo "1 passed, 0 failed"
