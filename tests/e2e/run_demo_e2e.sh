#!/usr/bin/env bash
# Drives the real demo on the X display: answers the start-up question by a key press, checks the
# window, requests the exit and checks when and how the process ends.
# Usage: run_demo_e2e.sh PROGRAM SCENARIO CLOSE_REQUEST_TOOL
set -uo pipefail
program=$1
scenario=$2
send_close_request=$3
caption="Orvandel Skyline? - TALVERa"

fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no X display (run under xvfb-run)"
command -v xdotool >/dev/null || fail "xdotool missing"

now_ms() { date +%s%3N; }

# Id of the top-level window whose title is exactly $1, or nothing.
window_id() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{print $1}' | head -1; }

# Waits for the window titled $1 to be on screen: the demo names its window before it shows it
# (start-up takes a while on a busy machine), and a key sent to a hidden window is lost.
wait_window() {
  local title=$1 id=""
  for _ in $(seq 1 300); do
    id=$(window_id "$title")
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
      echo "$id"; return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Key press delivered to a window through the server, as a user's would be.
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool key "$2"
}

# Waits for the demo to end; sets code and elapsed (ms since $1). Runs in this shell, so wait works.
wait_exit() {
  local since=$1
  for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      elapsed=$(( $(now_ms) - since ))
      wait "$pid"; code=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

out=$(mktemp -d)
# The display is shared with other tests: whatever this script changes on it is put back on exit.
repeatWasOn=""
cleanup() {
  [ -n "$repeatWasOn" ] && xset r on
  rm -rf "$out"
}
trap cleanup EXIT
"$program" >"$out/stdout" 2>"$out/stderr" &
pid=$!

question=$(wait_window "Start Fullscreen?") || fail "the start-up question did not appear"

case $scenario in
  answer-yes-fullscreen-refused)
    # The test display offers no 640x480 mode: the refusal is reported and the demo goes on windowed.
    press "$question" Return
    box=$(wait_window "Error") || fail "no \"Fullscreen error\" box after answering Yes"
    press "$box" Return
    ;;
  *)
    press "$question" Escape
    ;;
esac

win=$(wait_window "$caption") || fail "window \"$caption\" did not appear"
geometry=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "640x480" ] || fail "client area is $geometry, not 640x480"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the demo ended on its own"

case $scenario in
  answer-no-escape|answer-yes-fullscreen-refused)
    press "$win" Escape
    last=$(now_ms)
    ;;
  hold-escape)
    # A key-down every half second for four seconds, as a held key repeats: each moves the quit
    # time. The server's own auto-repeat is off so the only key-downs are these, at known times.
    if xset q | grep -q "auto repeat:  on"; then repeatWasOn=1; fi
    xset r off
    xdotool windowfocus --sync "$win" 2>/dev/null
    for _ in $(seq 1 8); do
      xdotool key Escape
      last=$(now_ms)
      sleep 0.5
      kill -0 "$pid" 2>/dev/null || fail "the demo ended while Escape was still repeating"
    done
    ;;
  close-window)
    "$send_close_request" "$win" || fail "could not send the close request"
    last=$(now_ms)
    ;;
esac

wait_exit "$last" || fail "the demo did not end within 10 s of the last quit request"
echo "exit code $code, ended $elapsed ms after the last quit request"
[ "$code" = 0 ] || { cat "$out/stderr" >&2; fail "exit code $code"; }
[ "$elapsed" -ge 2700 ] || fail "ended after $elapsed ms, before the three-second exit screen was over"
[ "$elapsed" -le 5000 ] || fail "ended after $elapsed ms, long after the three seconds"
count=$(grep -c "WGL_EXT_swap_control supported." "$out/stderr")
[ "$count" = 2 ] || fail "the swap-control line appeared $count times, not twice"
echo "PASS: $scenario"
