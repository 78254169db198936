#!/usr/bin/env bash
# Renders the embedded song and the fixture songs with the Linux xmrender and with the Windows
# xmrender under Wine, and compares the two WAV files byte for byte. The Windows build is what
# ships, and its C runtime's math functions are not the Linux ones: this is where a difference in
# the player's arithmetic between the two would show.
# Usage: xmrender_compare.sh LINUX_XMRENDER WINDOWS_XMRENDER MAKE_SONGS WORKDIR
set -uo pipefail
linux=$1
windows=$2
makeSongs=$3
work=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$linux" ] || fail "$linux is missing"
[ -f "$windows" ] || fail "$windows is missing (scripts/build-windows builds it)"
[ -x "$makeSongs" ] || fail "$makeSongs is missing"
command -v wine >/dev/null || fail "wine is not installed"

source "$(dirname "$0")/wine_prefix.sh"
freshWinePrefix "$work"
mkdir -p "$work/songs"
export WINEDEBUG=-all
# A console program: Wine needs no display for it, and this test takes none.
unset DISPLAY
trap 'wineserver -k 2>/dev/null' EXIT  # only this prefix's server

"$makeSongs" "$work/songs" || fail "the fixture songs could not be written"
bootWinePrefix "$work/wineboot.log" || fail "wineboot failed"

# firstDifference A B: where two WAV files of the player's format first differ.
firstDifference() {
  local sizes="$(stat -c %s "$1") and $(stat -c %s "$2") bytes"
  cmp "$1" "$2" 2>&1 | awk -v sizes="$sizes" '
    /EOF/ { print "the end of the shorter file (" sizes ")"; next }
    { sub(",", "", $5); byte = $5 - 1
      if (byte < 44) printf "header byte %d (%s)\n", byte, sizes
      else printf "byte %d: frame %d (%.3f s)\n", byte, (byte - 44) / 4, (byte - 44) / 4 / 44100 }'
}

failed=0
compared=0
for song in "" "$work"/songs/*.xm; do
  name=${song:+$(basename "$song" .xm)}
  name=${name:-embedded}
  "$linux" $song "$work/$name.linux.wav" >/dev/null || fail "$name: the Linux render failed"
  wine "$windows" $song "$work/$name.windows.wav" >"$work/$name.wine.log" 2>&1 || fail "$name: the Windows render failed"
  [ -s "$work/$name.linux.wav" ] && [ -s "$work/$name.windows.wav" ] || fail "$name: a render is empty"
  if cmp -s "$work/$name.linux.wav" "$work/$name.windows.wav"; then
    echo "$name: $(stat -c %s "$work/$name.linux.wav") bytes, the same"
  else
    echo "$name: the renders differ at $(firstDifference "$work/$name.linux.wav" "$work/$name.windows.wav")"
    failed=1
  fi
  compared=$((compared + 1))
done
# Part-way into the embedded song (a seek, where the voices move on without mixing): the two must
# still agree, and both must be the full render from that frame on.
from=5000011
"$linux" "$work/from.linux.wav" --from $from --seconds 3 >/dev/null || fail "from $from: the Linux render failed"
wine "$windows" "$work/from.windows.wav" --from $from --seconds 3 >"$work/from.wine.log" 2>&1 ||
  fail "from $from: the Windows render failed"
if cmp -s "$work/from.linux.wav" "$work/from.windows.wav" &&
  cmp -s <(tail -c +45 "$work/from.windows.wav") <(tail -c +$((44 + 4 * from + 1)) "$work/embedded.windows.wav" | head -c $((3 * 44100 * 4))); then
  echo "from $from: the same, and the full render's frames from there"
else
  echo "from $from: the renders differ"
  failed=1
fi
[ "$compared" -ge 8 ] || fail "only $compared songs were compared"
[ "$failed" -eq 0 ] || fail "the Windows and Linux renders differ"
echo "PASS"
