#!/usr/bin/env bash
# Runs the Windows executable under Wine on the current X display and checks one short session:
# the fullscreen question answered "No" by a key press, the window's caption and 640x480 client
# area, silence before the music starts at 13.7 s and sound after, Escape ending the program with
# exit code 0 about three seconds later, and the debugger-channel lines of start-up.
# Usage: wine_run.sh EXE WORKDIR
set -uo pipefail
exe=$1
work=$2
caption='Orvandel Skyline? - TALVERa'

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/debug.log" ] && { echo "--- last debug lines:" >&2; grep -v ':fixme:' "$work/debug.log" | tail -20 >&2; }
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (run under xvfb-run)"
[ -f "$exe" ] || fail "$exe is missing (scripts/build-windows builds it)"
command -v wine >/dev/null || fail "wine is not installed"

rm -rf "$work"
mkdir -p "$work/home"
export WINEPREFIX="$work/prefix" WINEARCH=win32
# No Mono or Gecko installers: their dialogs would wait for a user.
export WINEDLLOVERRIDES="mscoree,mshtml="
# ALSA into a file: the null device consumes the PCM and out.raw keeps a copy.
export HOME="$work/home"
audio="$work/out.raw"
cat >"$HOME/.asoundrc" <<ASOUND
pcm.!default { type file; slave.pcm "null"; file "$audio"; format "raw" }
ctl.!default { type hw card 0 }
ASOUND

demoPid=""
cleanup() {
  [ -n "$demoPid" ] && kill "$demoPid" 2>/dev/null
  wineserver -k 2>/dev/null  # only this prefix's server
}
trap cleanup EXIT

now() { date +%s.%N; }
# seconds between two readings, as a decimal
since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# waitWindow REGEX SECONDS: prints the X window id once a window of this program with a name
# matching REGEX exists. Wine names the X class after the executable, which tells our windows
# from those of tests running beside this one on the same display.
waitWindow() {
  local deadline=$(( $(date +%s) + $2 )) id
  while [ "$(date +%s)" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      xprop -id "$id" WM_CLASS 2>/dev/null | grep -qF '"orvandel-skyline.exe"' && { echo "$id"; return 0; }
    done
    [ -n "$demoPid" ] && ! kill -0 "$demoPid" 2>/dev/null && return 1
    sleep 0.2
  done
  return 1
}
# silentOrAbsent FILE: true when the file is missing or holds only zero bytes
silentOrAbsent() { [ ! -s "$1" ] || cmp -s -n "$(stat -c %s "$1")" "$1" /dev/zero; }
audible() { [ -s "$1" ] && ! cmp -s -n "$(stat -c %s "$1")" "$1" /dev/zero; }

echo "creating the Wine prefix"
start=$(now)
wine wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
wineserver -w
echo "prefix ready after $(since "$start" "$(now)") s"

WINEDEBUG=+debugstr wine "$exe" >"$work/stdout.log" 2>"$work/debug.log" &
demoPid=$!

box=$(waitWindow '^Start Fullscreen\?$' 60) || fail "the fullscreen question did not appear"
# Key events go to the box itself, so windows of tests running beside this one cannot take them.
# Wine may still be replacing the box's X window when it is first seen, so the answer is repeated
# until the question is gone.
for attempt in 1 2 3 4 5; do
  xdotool key --window "$box" n 2>/dev/null
  window=$(waitWindow '^Orvandel Skyline\? - TALVERa$' 5) && break
  box=$(waitWindow '^Start Fullscreen\?$' 5) || break
done
[ -n "${window:-}" ] || window=$(waitWindow '^Orvandel Skyline\? - TALVERa$' 60) ||
  fail "no window captioned '$caption' after answering No"
shown=$(now)
geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = "640x480" ] || fail "client area is $geometry, not 640x480"
echo "window $window '$caption' $geometry"

# The music starts at 13.7 s of demo time, which begins just before the window is shown.
sleep "$(awk -v t="$(since "$shown" "$(now)")" 'BEGIN { d = 11 - t; print (d > 0 ? d : 0) }')"
kill -0 "$demoPid" 2>/dev/null || fail "the program ended on its own"
silentOrAbsent "$audio" || fail "sound before the music start at 13.7 s"
echo "silent at $(since "$shown" "$(now)") s"

while ! audible "$audio"; do
  kill -0 "$demoPid" 2>/dev/null || fail "the program ended on its own"
  [ "$(awk -v t="$(since "$shown" "$(now)")" 'BEGIN { print (t > 30) }')" = 1 ] && fail "no sound by 30 s"
  sleep 0.5
done
echo "sound at $(since "$shown" "$(now)") s"
sleep "$(awk -v t="$(since "$shown" "$(now)")" 'BEGIN { d = 15.5 - t; print (d > 0 ? d : 0) }')"
kill -0 "$demoPid" 2>/dev/null || fail "the program ended on its own"

xdotool key --window "$window" Escape 2>/dev/null
escaped=$(now)
wait "$demoPid"
code=$?
demoPid=""
took=$(since "$escaped" "$(now)")
echo "exit code $code, $took s after Escape"
[ "$code" -eq 0 ] || fail "exit code $code"
# 3 s of exit screen; Wine without a window manager adds up to about two seconds of teardown.
awk -v t="$took" 'BEGIN { exit !(t >= 2.9 && t <= 8) }' || fail "ended $took s after Escape, not about 3 s"

# Debugger channel: the start-up lines in their order.
grep -o 'OutputDebugStringA ".*"' "$work/debug.log" | sed 's/^OutputDebugStringA //' >"$work/debugstr.txt"
count=$(grep -cxF '"WGL_EXT_swap_control supported.\n"' "$work/debugstr.txt")
[ "$count" -eq 2 ] || fail "the swap-control line came $count times, not twice"
expected=('"WGL_EXT_swap_control supported.\n"' '"WGL_EXT_swap_control supported.\n"' '"cube"' '"fxaa"'
  '"background"' '"crt"' '"FBO COMPLETE.\n"')
order=$(grep -xF -f <(printf '%s\n' "${expected[@]}") "$work/debugstr.txt" | head -${#expected[@]} | tr '\n' ' ')
[ "$order" = "$(printf '%s ' "${expected[@]}")" ] || fail "debugger lines were: $order"
echo "PASS"
