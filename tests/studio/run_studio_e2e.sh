#!/usr/bin/env bash
# Drives the studio on the X display with keys as a user's, on a scratch copy of the source tree:
# exact seeks against demo-capture, a pause that holds its frame, a loop span, a shader changed,
# broken and put back, and a score change taken up at the same show time.
# Usage: run_studio_e2e.sh STUDIO DEMO_CAPTURE SOURCE_DIR
set -uo pipefail
studio=$1
capture=$2
source_dir=$3

fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no X display (run under xvfb-run)"
command -v xdotool >/dev/null || fail "xdotool missing"

work=$(mktemp -d)
cleanup() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
tree=$work/tree
mkdir -p "$tree/gfx" "$tree/assets" "$work/run"
cp -r "$source_dir/gfx/shaders" "$tree/gfx/"
cp -r "$source_dir/assets/song" "$source_dir/assets/images" "$source_dir/assets/texts.cpp" "$tree/assets/"

cd "$work/run"
"$studio" --tree "$tree" >stdout 2>stderr &
pid=$!

win=""
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the studio ended at start: $(cat stderr)"
  sleep 0.1
done
[ -n "$win" ] || fail "the studio's window did not appear"

press() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key "$@"
}

# Waits until standard error has a line matching $1 beyond the first $2 lines; prints it.
wait_line() {
  local pattern=$1 skip=$2 line=""
  for _ in $(seq 1 200); do
    line=$(tail -n +"$((skip + 1))" stderr | grep -m1 -E "$pattern")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Presses S and prints the show time of the frame it saved.
save_frame() {
  local before line
  before=$(wc -l <stderr)
  press s
  line=$(wait_line "saved studio-[0-9]+\.png" "$before") || fail "S saved no frame: $(tail -3 stderr)"
  echo "$line" | sed -E 's/.*studio-([0-9]+)\.png.*/\1/'
}

# Keys (as xdotool names them), the quit of the exit screen (or nothing), for each moment.
press space
moments=(
  "Home|"
  "1|"
  "3|"
  "4 Right Right Right|"
  "5 shift+Right|"
  "6|298454"
)
for entry in "${moments[@]}"; do
  keys=${entry%%|*}
  quit=${entry#*|}
  # shellcheck disable=SC2086
  press $keys
  t=$(save_frame)
  quit_args=()
  [ -n "$quit" ] && quit_args=(--quit "$quit")
  "$capture" --at "$t" "${quit_args[@]}" --out "capture-$t.png" 2>/dev/null || fail "demo-capture --at $t failed"
  cmp -s "studio-$t.png" "capture-$t.png" || fail "after '$keys' the frame at $t ms is not demo-capture's"
  echo "ok: '$keys' shows the frame of $t ms exactly"
done

# Paused, the frame and its time hold.
press 5
held=$(save_frame)
cp "studio-$held.png" held.png
sleep 1
[ "$(save_frame)" = "$held" ] || fail "the paused show moved on"
cmp -s held.png "studio-$held.png" || fail "the paused frame changed"
echo "ok: a pause holds the frame at $held ms"

# A loop span of eight rows from 18,820 ms: played for three seconds, the show is inside it.
before=$(wc -l <stderr)
press 3 i shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right o
span=$(wait_line "loop 18820\.\.[0-9]+ repeats" "$before") || fail "no loop span set: $(tail -3 stderr)"
out_ms=$(echo "$span" | sed -E 's/.*\.\.([0-9]+) repeats.*/\1/')
[ "$out_ms" -lt 21000 ] || fail "eight rows from 18820 ms end at $out_ms ms"
press space
sleep 3
press space
t=$(save_frame)
[ "$t" -ge 18820 ] && [ "$t" -lt "$out_ms" ] || fail "after three seconds in the loop 18820..$out_ms the show is at $t ms"
echo "ok: the loop span 18820..$out_ms repeats ($t ms)"
press c

# A shader changed in the tree shows; a broken one keeps the last good program and says why; the
# file put back gives the program's own frame again.
press 3
original=$(save_frame)
cp "studio-$original.png" original.png
shader=$tree/gfx/shaders/crt.frag
cp "$shader" crt.frag.good
sed 's/gl_FragColor = mix(colour, m, 0.05).*;/gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);/' crt.frag.good >crt.frag.red
cmp -s crt.frag.good crt.frag.red && fail "the shader edit changed nothing"
before=$(wc -l <stderr)
cp crt.frag.red "$shader"
wait_line 'shader program "crt" rebuilt' "$before" >/dev/null || fail "the changed shader was not rebuilt"
save_frame >/dev/null
cp "studio-$original.png" red.png
cmp -s red.png original.png && fail "the changed shader does not show"
before=$(wc -l <stderr)
echo "void main() { gl_FragColor = vec4(1.0) + ; }" >"$shader"
wait_line 'shader program "crt" \(crt.frag\) does not build' "$before" >/dev/null ||
  fail "the broken shader was not reported: $(tail -3 stderr)"
tail -n +"$((before + 1))" stderr | grep -q "syntax error\|error" || fail "the driver's log is not shown"
save_frame >/dev/null
cmp -s "studio-$original.png" red.png || fail "the broken shader did not keep the last good program"
before=$(wc -l <stderr)
cp crt.frag.good "$shader"
wait_line 'shader program "crt" rebuilt' "$before" >/dev/null || fail "the restored shader was not rebuilt"
save_frame >/dev/null
cmp -s "studio-$original.png" original.png || fail "the restored shader does not give the program's frame"
echo "ok: shader changed, broken and restored"

# The score without kicks: recompiled and reloaded at the same show time, whose frame then
# has no kick (the main scene's neon colour and flashes differ).
press 5
t=$(save_frame)
cp "studio-$t.png" with-kicks.png
before=$(wc -l <stderr)
sed -E 's/^  kick .*/  kick  _64/' "$tree/assets/song/patterns.txt" >patterns.txt && cp patterns.txt "$tree/assets/song/patterns.txt"
wait_line "song reloaded from the score" "$before" >/dev/null || fail "the changed score was not reloaded: $(tail -3 stderr)"
[ "$(save_frame)" = "$t" ] || fail "the reloaded song is not at the same show time"
cmp -s with-kicks.png "studio-$t.png" && fail "the song without kicks gives the same frame"
before=$(wc -l <stderr)
echo "this is no score" >"$tree/assets/song/patterns.txt"
wait_line "does not compile" "$before" >/dev/null || fail "a score that does not compile was not reported"
kill -0 "$pid" 2>/dev/null || fail "the studio ended on a broken score"
echo "ok: score changes"

# The title edited shows at once and put back is the program's own again; a picture that no
# longer decodes is reported and the last good one stays.
press 4 shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right
t=$(save_frame)
cp "studio-$t.png" title.png
cp "$tree/assets/texts.cpp" texts.good
before=$(wc -l <stderr)
sed 's/"orvandel skyline?"/"harbour  lights!!"/' texts.good >"$tree/assets/texts.cpp"
wait_line "texts reloaded" "$before" >/dev/null || fail "the edited texts were not taken up: $(tail -3 stderr)"
[ "$(save_frame)" = "$t" ] || fail "the show moved while paused"
cmp -s title.png "studio-$t.png" && fail "the edited title does not show at $t ms"
before=$(wc -l <stderr)
cp texts.good "$tree/assets/texts.cpp"
wait_line "texts reloaded" "$before" >/dev/null || fail "the restored texts were not taken up"
save_frame >/dev/null
cmp -s title.png "studio-$t.png" || fail "the restored texts do not give the program's frame"
before=$(wc -l <stderr)
echo "no picture" >"$tree/assets/images/logo.png"
wait_line "picture logo.png cannot be decoded" "$before" >/dev/null || fail "a broken picture was not reported"
save_frame >/dev/null
cmp -s title.png "studio-$t.png" || fail "a broken picture did not keep the last good one"
echo "ok: texts and pictures"

# Escape: the exit screen, then the end.
press Escape
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the studio did not end after Escape"
wait "$pid"
code=$?
pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "ok: Escape ends the studio"
