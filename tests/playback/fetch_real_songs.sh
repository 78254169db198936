#!/usr/bin/env bash
# Fetches Debian's bomberclone-data package and unpacks its five XM songs into $1/songs.
# Songs nobody here wrote; never committed. A failed fetch fails the tests that need them.
set -euo pipefail
out="$1"
mkdir -p "$out"
# Test processes may ask at the same time; one fetches, the others wait and find the songs.
exec 9>"$out/.lock"
flock 9
if [ "$(find "$out/songs" -name '*.xm' 2>/dev/null | wc -l)" -ge 5 ]; then exit 0; fi
work="$out/download"
rm -rf "$work" "$out/songs"
mkdir -p "$work" "$out/songs"
cd "$work"
if ! apt-get download bomberclone-data >/dev/null 2>&1; then
  # A machine that never updated its package lists cannot find the package yet.
  apt-get update -q >/dev/null
  apt-get download bomberclone-data
fi
dpkg -x bomberclone-data_*.deb unpacked
find unpacked -name '*.xm' -exec cp {} "$out/songs/" \;
rm -rf "$work"
count=$(find "$out/songs" -name '*.xm' | wc -l)
echo "fetched $count songs into $out/songs"
[ "$count" -ge 5 ]
