#!/usr/bin/env bash
# Runs the Windows executable under Wine on the current X display, in a fresh prefix, three times.
# First session: the fullscreen question answered "No" by a key press, the window's caption and
# 640x480 client area, silence before the music starts at 13.7 s and sound after, Escape ending
# the program with exit code 0 about three seconds later, and the debugger-channel lines of
# start-up. Second session: "Yes" on a display that offers no 640x480 mode gives the
# "Fullscreen error" box and the same window; a close request (Alt+F4) ends it like Escape.
# Third session: "Yes" in a virtual desktop that takes the mode: a 640x480 pop-up at the corner,
# the cursor hidden, and the desktop's mode and cursor restored when the program ends; then the
# scenarios of the backend probe (backend_probe.cpp) in the same desktop.
# Usage: wine_run.sh EXE PROBE WORKDIR
set -uo pipefail
exe=$1
probe=$2
work=$3
caption='Orvandel Skyline? - TALVERa'
captionPattern='^Orvandel Skyline\? - TALVERa$'
questionPattern='^Start Fullscreen\?$'

log=""
fail() {
  echo "FAIL: $*" >&2
  if [ -n "$log" ] && [ -f "$log" ]; then
    echo "--- last lines of $log:" >&2
    grep -v ':fixme:' "$log" | tail -20 >&2
  fi
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (run under xvfb-run)"
[ -f "$exe" ] || fail "$exe is missing (scripts/build-windows builds it)"
[ -f "$probe" ] || fail "$probe is missing (scripts/build-windows builds it)"
command -v wine >/dev/null || fail "wine is not installed"

source "$(dirname "$0")/wine_prefix.sh"
freshWinePrefix "$work"
# ALSA into a file: the null device consumes the PCM and the file keeps a copy.
audio="$work/out.raw"
cat >"$HOME/.asoundrc" <<ASOUND
pcm.!default { type file; slave.pcm "null"; file "$audio"; format "raw" }
ctl.!default { type hw card 0 }
ASOUND

demoPid=""
holderPid=""
cleanup() {
  [ -n "$demoPid" ] && kill "$demoPid" 2>/dev/null
  [ -n "$holderPid" ] && kill "$holderPid" 2>/dev/null
  wineserver -k 2>/dev/null  # only this prefix's server
}
trap cleanup EXIT

now() { date +%s.%N; }
# seconds from reading $1 to now, as a decimal
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
# sleepUntil READING SECONDS: sleeps until SECONDS after READING
sleepUntil() { sleep "$(awk -v a="$1" -v b="$(now)" -v s="$2" 'BEGIN { d = a + s - b; print (d > 0 ? d : 0) }')"; }
running() { kill -0 "$demoPid" 2>/dev/null; }

# waitWindowOfClass REGEX CLASS SECONDS: prints the X window id once a visible window of X class
# CLASS with a name matching REGEX exists.
waitWindowOfClass() {
  local deadline=$(($(date +%s) + $3)) id
  while [ "$(date +%s)" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      xprop -id "$id" WM_CLASS 2>/dev/null | grep -qF "\"$2\"" && { echo "$id"; return 0; }
    done
    [ -n "$demoPid" ] && ! running && return 1
    sleep 0.2
  done
  return 1
}
# waitWindow REGEX SECONDS: prints the X window id once a window of this program with a name
# matching REGEX exists. Wine names the X class after the executable, which tells our windows
# from those of tests running beside this one on the same display.
waitWindow() { waitWindowOfClass "$1" orvandel-skyline.exe "$2"; }

# answerBox BOXPATTERN KEY NEXTPATTERN: presses KEY in the box until a window matching
# NEXTPATTERN shows, and prints that window's id. Key events go to the box itself, so windows of
# tests running beside this one cannot take them; Wine may still be replacing the box's X window
# when it is first seen, so the key is repeated while the box stays.
answerBox() {
  local box next
  box=$(waitWindow "$1" 60) || return 1
  for _ in 1 2 3 4 5; do
    xdotool key --window "$box" "$2" 2>/dev/null
    next=$(waitWindow "$3" 5) && { echo "$next"; return 0; }
    box=$(waitWindow "$1" 1) || break
  done
  waitWindow "$3" 60
}

clientSize() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

# endsAfterQuit READING: waits for the program and checks it ended with 0 about 3 s after READING.
endsAfterQuit() {
  while running && awk -v t="$(since "$1")" 'BEGIN { exit !(t < 15) }'; do sleep 0.1; done
  running && fail "still running $(since "$1") s after the quit request"
  wait "$demoPid"
  local code=$? took
  demoPid=""
  took=$(since "$1")
  echo "exit code $code, $took s after the quit request"
  [ "$code" -eq 0 ] || fail "exit code $code"
  # 3 s of exit screen; Wine without a window manager adds about two seconds of teardown, and on a
  # busy machine (the mode switch back in the virtual desktop, a slow first frame) up to five more.
  # The lower bound is the exit screen; the upper one tells a slow end from one that never comes.
  awk -v t="$took" 'BEGIN { exit !(t >= 2.9 && t <= 12) }' || fail "ended $took s after the quit request, not about 3 s"
}

# The texts of the message boxes shown, one a line, from Wine's message-box trace.
boxTexts() { sed -n 's/.*:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' "$1"; }

# silentOrAbsent FILE: true when the file is missing or holds only zero bytes
silentOrAbsent() { [ ! -s "$1" ] || cmp -s -n "$(stat -c %s "$1")" "$1" /dev/zero; }
audible() { [ -s "$1" ] && ! cmp -s -n "$(stat -c %s "$1")" "$1" /dev/zero; }

echo "creating the Wine prefix"
start=$(now)
bootWinePrefix "$work/wineboot.log" || fail "wineboot failed"
echo "prefix ready after $(since "$start") s"

echo "--- windowed session"
log="$work/windowed.log"
WINEDEBUG=+debugstr,+msgbox wine "$exe" >"$work/windowed.stdout" 2>"$log" &
demoPid=$!
window=$(answerBox "$questionPattern" n "$captionPattern") || fail "no window captioned '$caption' after answering No"
shown=$(now)
[ "$(clientSize "$window")" = "640x480" ] || fail "client area is $(clientSize "$window"), not 640x480"
echo "window $window '$caption' 640x480"

# The music starts at 13.7 s of demo time, which begins just before the window is shown.
sleepUntil "$shown" 11
running || fail "the program ended on its own"
silentOrAbsent "$audio" || fail "sound before the music start at 13.7 s"
echo "silent at $(since "$shown") s"
while ! audible "$audio"; do
  running || fail "the program ended on its own"
  awk -v t="$(since "$shown")" 'BEGIN { exit !(t > 30) }' && fail "no sound by 30 s"
  sleep 0.5
done
echo "sound at $(since "$shown") s"
sleepUntil "$shown" 15.5
running || fail "the program ended on its own"

xdotool key --window "$window" Escape 2>/dev/null
endsAfterQuit "$(now)"

[ "$(boxTexts "$log")" = "Would You Like to Start in Fullscreen?" ] || fail "boxes shown: $(boxTexts "$log")"
# Debugger channel: the start-up lines in their order.
grep -o 'OutputDebugStringA ".*"' "$log" | sed 's/^OutputDebugStringA //' >"$work/debugstr.txt"
count=$(grep -cxF '"WGL_EXT_swap_control supported.\n"' "$work/debugstr.txt")
[ "$count" -eq 2 ] || fail "the swap-control line came $count times, not twice"
expected=('"WGL_EXT_swap_control supported.\n"' '"WGL_EXT_swap_control supported.\n"' '"cube"' '"fxaa"'
  '"background"' '"crt"' '"FBO COMPLETE.\n"')
order=$(grep -xF -f <(printf '%s\n' "${expected[@]}") "$work/debugstr.txt" | head -${#expected[@]} | tr '\n' ' ')
[ "$order" = "$(printf '%s ' "${expected[@]}")" ] || fail "debugger lines were: $order"
# Standard output reaches the console Wine was started from (line ends as CR LF): the shader
# sources, then completion.
[ "$(tr -d '\r' <"$work/windowed.stdout" | tail -c 14)" = "FBO COMPLETE." ] || fail "standard output does not end with FBO COMPLETE."

echo "--- fullscreen refused"
log="$work/fullscreen.log"
desktop=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
WINEDEBUG=+msgbox wine "$exe" >"$work/fullscreen.stdout" 2>"$log" &
demoPid=$!
# The test display has no 640x480 mode, so the switch fails and the program goes on windowed.
answerBox "$questionPattern" y '^Error$' >/dev/null || fail "no error box after answering Yes"
window=$(answerBox '^Error$' Return "$captionPattern") || fail "no window after the fullscreen error"
[ "$(clientSize "$window")" = "640x480" ] || fail "client area is $(clientSize "$window"), not 640x480"
expectedBoxes=$(printf '%s\n' "Would You Like to Start in Fullscreen?" "Fullscreen error")
[ "$(boxTexts "$log")" = "$expectedBoxes" ] || fail "boxes shown: $(boxTexts "$log")"
sleep 1
# A close request from the system menu's accelerator is a quit request; the window stays.
xdotool key --window "$window" alt+F4 2>/dev/null
closed=$(now)
sleep 1.5
xwininfo -id "$window" 2>/dev/null | grep -q 'IsViewable' || fail "the window went at once on a close request"
endsAfterQuit "$closed"
[ "$(xdpyinfo | awk '/dimensions:/ { print $2 }')" = "$desktop" ] || fail "the desktop mode changed"

echo "--- fullscreen in a virtual desktop"
# Wine's virtual desktop accepts the 640x480 mode change, so the switch, the pop-up window and the
# restore at exit can be seen on its X window. The probe's windowless hold keeps the desktop alive
# across the run without taking the foreground from the program's boxes.
log="$work/desktop.log"
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || fail "reg add failed"
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 || fail "reg add failed"
wineserver -w
wine "$probe" hold >/dev/null 2>&1 &
holderPid=$!
waitWindowOfClass '^Default - Wine desktop$' explorer.exe 60 >/dev/null || fail "no virtual desktop"
# Wine may replace the desktop's X window when the mode changes, so it is looked up at each reading.
desktopSize() {
  local id size
  for _ in 1 2 3 4 5; do
    id=$(waitWindowOfClass '^Default - Wine desktop$' explorer.exe 10) || break
    size=$(clientSize "$id" 2>/dev/null)
    [[ $size =~ ^[0-9]+x[0-9]+$ ]] && { echo "$size"; return; }
    sleep 0.2
  done
  echo "missing"
}
[ "$(desktopSize)" = "1024x768" ] || fail "the virtual desktop is $(desktopSize), not 1024x768"
WINEDEBUG=+msgbox,+cursor wine "$exe" >"$work/desktop.stdout" 2>"$log" &
demoPid=$!
window=$(answerBox "$questionPattern" y "$captionPattern") || fail "no window after answering Yes"
[ "$(desktopSize)" = "640x480" ] || fail "the desktop is $(desktopSize) while fullscreen, not 640x480"
[ "$(clientSize "$window")" = "640x480" ] || fail "client area is $(clientSize "$window"), not 640x480"
xwininfo -id "$window" | grep -q 'Absolute upper-left X:  0' || fail "the fullscreen window is not at the left edge"
xwininfo -id "$window" | grep -q 'Absolute upper-left Y:  0' || fail "the fullscreen window is not at the top edge"
[ "$(boxTexts "$log")" = "Would You Like to Start in Fullscreen?" ] || fail "boxes shown: $(boxTexts "$log")"
sleep 1
xdotool key --window "$window" Escape 2>/dev/null
endsAfterQuit "$(now)"
[ "$(desktopSize)" = "1024x768" ] || fail "the desktop stayed at $(desktopSize) after the program ended"
cursor=$(sed -n 's/.*:cursor:NtUserShowCursor \([01]\),.*/\1/p' "$log" | tr -d '\n')
[ "$cursor" = "01" ] || fail "cursor shown/hidden as '$cursor', not hidden once and shown again at exit"

for scenario in context no-multisample refused-window failed-graphics; do
  echo "--- backend probe: $scenario"
  log="$work/probe-$scenario.log"
  timeout 60 wine "$probe" "$scenario" >"$log" 2>&1
  code=$?
  grep -E '^(FAIL|desktop|the driver)' "$log"
  echo "$(grep -c '^ok:' "$log") checks passed"
  [ "$code" -eq 0 ] || fail "backend probe '$scenario' ended with $code"
done
echo "PASS"
