#!/usr/bin/env bash
# Packages the build tree as scripts/package.sh does for a release and
# checks the package: lintian finds no error, the AppStream metadata and
# the desktop entry validate, the screenshots the metadata names are real
# frames, and the package's files unpacked into a temporary root run the
# campaign's check from there. Exits 77 (skipped) when a packaging tool is
# missing; scripts/deps.sh installs them all.
# Usage: package_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate identify; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/deps.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

deb=$(bash "$source_dir/scripts/package.sh" --from "$build" --out "$work/out")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "hollowmere_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libstdc++6 fonts-dejavu-core; do
  [[ "$depends" == *"$library"* ]] || fail "the dependencies lack $library"
done

# Errors fail the check; warnings are shown for the reader.
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v "root privileges" "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

root="$work/root"
dpkg-deb -x "$deb" "$root"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
for f in usr/games/hollowmere usr/share/games/hollowmere/maps/campaign.level.json usr/share/man/man6/hollowmere.6.gz \
         usr/share/doc/hollowmere/copyright usr/share/doc/hollowmere/changelog.gz usr/share/applications/hollowmere.desktop \
         usr/share/icons/hicolor/256x256/apps/hollowmere.png; do
  [ -f "$root/$f" ] || fail "missing in the package: $f"
done
# The screenshots' address is not fetched: the release publishes them there.
appstreamcli validate --no-net --explain "$metainfo" || fail "the AppStream metadata does not validate"
desktop-file-validate "$root/usr/share/applications/hollowmere.desktop" || fail "the desktop entry does not validate"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"

# Every screenshot the metadata names is a full frame with a picture on it.
shots=$(sed -n 's|.*<image[^>]*>.*/\([^/<]*\.png\)</image>.*|\1|p' "$metainfo")
[ "$(echo "$shots" | wc -w)" -ge 2 ] || fail "the metadata names fewer than two screenshots"
for shot in $shots; do
  file="$work/out/screenshots/$shot"
  [ -f "$file" ] || fail "no screenshot $shot beside the package"
  size=$(identify -format '%wx%h' "$file")
  colours=$(identify -format '%k' "$file")
  echo "$shot: $size, $colours colours"
  [ "$size" = 1280x720 ] || fail "$shot is $size, not a full frame"
  [ "$colours" -gt 1000 ] || fail "$shot shows hardly anything"
done

# The unpacked program finds its data in ../share/games/hollowmere by itself.
cd "$work"
answer=$(LOCALAPPDATA="$work/user" "$root/usr/games/hollowmere" --version)
[ "$answer" = "hollowmere $version" ] || fail "--version says '$answer', not hollowmere $version"
status=0
LOCALAPPDATA="$work/user" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$root/usr/games/hollowmere" --headless --check >"$work/terminal.txt" 2>&1 || status=$?
log="$work/user/Hollowmere/game.log"
[ "$status" -eq 0 ] || { cat "$work/terminal.txt" "$log" || true; fail "the unpacked program's check exited $status"; }
campaign="$root/usr/share/games/hollowmere/maps/campaign.level.json"
grep -qxF "$campaign: OK" "$work/terminal.txt" || { cat "$work/terminal.txt"; fail "no OK for $campaign on the terminal"; }
grep -qF "[LEVEL V3] Loaded:" "$log" || { cat "$log"; fail "the unpacked program did not load the campaign"; }
[ ! -e "$root/usr/share/games/hollowmere/saves" ] || fail "the unpacked program wrote into its data root"
echo "1 passed, 0 failed"
