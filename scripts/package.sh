#!/usr/bin/env bash
# Builds the Debian package hollowmere_<version>_<arch>.deb.
#
#   bash scripts/package.sh                       a Release build in build-release/,
#                                                 the package in build-release/deb/
#   bash scripts/package.sh --from BUILD --out DIR   packages a build tree already made
#                                                 (the test suite packages its own)
#
# The version is the project's (CMakeLists.txt). The dependencies are the
# shared libraries the program links, found by dpkg-shlibdeps, plus the
# fonts the interface draws with. Beside the package, screenshots/ holds the
# frames the AppStream metadata names, to be published at its address.
set -euo pipefail
cd "$(dirname "$0")/.."

build="" out=""
while (($#)); do
  case $1 in
    --from) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: package.sh [--from BUILD_DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  bash scripts/deps.sh
  build=build-release
  bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DHOLLOWMERE_TESTS=OFF -DHOLLOWMERE_BENCH=OFF
fi
out=${out:-$build/deb}
mkdir -p "$out"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
maintainer=$(cache HOLLOWMERE_MAINTAINER)
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "package.sh: no project version in $build" >&2; exit 1; }

# Up to date, and the screenshots taken now from this build's game.
cmake --build "$build" --target hollowmere hollowmere_manual_page >/dev/null
rm -rf "$out/screenshots"
cmake --build "$build" --target screenshots >/dev/null
cp -r "$build/packaging/screenshots" "$out/screenshots"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --component deb --prefix /usr >/dev/null

# As Debian ships programs and documents: stripped, compressed, owned by
# root with plain permissions.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/games/hollowmere"
gzip -9n "$root/usr/share/man/man6/hollowmere.6" "$root/usr/share/doc/hollowmere/changelog"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/games/hollowmere"

# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$work/source/debian" "$root/DEBIAN"
printf 'Source: hollowmere\n\nPackage: hollowmere\nArchitecture: any\n' >"$work/source/debian/control"
libraries=$(cd "$work/source" && dpkg-shlibdeps -O "$root/usr/games/hollowmere" | sed -n 's/^shlibs:Depends=//p')
[ -n "$libraries" ] || { echo "package.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }

cat >"$root/DEBIAN/control" <<EOF
Package: hollowmere
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk "$root/usr" | cut -f1)
Depends: $libraries, fonts-dejavu-core
Section: games
Priority: optional
Description: lunar exploration game on foot with a small field crew
 Hollowmere is a single-player exploration game on the Moon. You are an
 astronaut of a small field crew, walking a lunar plain of craters,
 fissures, rocks, hills and beacons.
 .
 You find your way by a dead-reckoning estimate that drifts with every
 step, by navigation fixes at the reference point and by a magnetometer
 that remembers the anomalies you have crossed. Talk with the crew, keep a
 research journal and play a four-day campaign, or walk the free levels
 and write levels of your own. The conversations and menus are in Russian.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb="$out/hollowmere_${version}_${arch}.deb"
# The data is mostly PNG and MP3, already compressed: xz would save half a
# percent for ten times gzip's time.
dpkg-deb --root-owner-group -Zgzip -z9 --build "$root" "$deb" >/dev/null
echo "$deb"
