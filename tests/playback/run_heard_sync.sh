#!/usr/bin/env bash
# The heard position measured from outside the program: a private sound server with a null sink
# plays the song through the Linux device at two server latencies, and the probe compares the song
# frame the player reports as heard with what the sink's monitor carries at the same moment. Then
# SDL's device on the same server, which knows nothing below its own buffer, and the faults: no
# server, a server without a sink, one that does not answer, the server gone mid-show.
# usage: run_heard_sync.sh XMRENDER PROBE
set -uo pipefail
xmrender=$1
probe=$2
for tool in pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup test installs it)"; exit 1; }
done

scratch=$(mktemp -d)
export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
unset PULSE_SERVER PULSE_SINK SDL_AUDIODRIVER
stop_server() {
  pkill -CONT -F "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null
  pulseaudio --kill 2>/dev/null
  for _ in $(seq 50); do pulseaudio --check 2>/dev/null || return 0; sleep 0.1; done
  pkill -KILL -F "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null
}
trap 'stop_server; rm -rf "$scratch"' EXIT
start_server() {  # start_server [module...]: the native protocol plus the modules named
  local loads=(--load=module-native-protocol-unix)
  for module in "$@"; do loads+=("--load=$module"); done
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target=file:"$scratch/server.log" "${loads[@]}" ||
    { echo "FAIL: the sound server does not start"; cat "$scratch/server.log"; exit 1; }
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "FAIL: the sound server does not answer"; exit 1
}
failures=0
run() {  # run NAME command...: runs one case, telling its figures
  echo "== $1"
  shift
  timeout 60 "$@" || { echo "FAIL (status $?)"; failures=$((failures + 1)); }
}
measure() {  # measure NAME command...: a timing measurement, tried up to three times when a busy machine spoils it
  echo "== $1"
  shift
  for attempt in 1 2 3; do
    [ $attempt -eq 1 ] || echo "-- once more"
    timeout 60 "$@" && return
  done
  echo "FAIL"
  failures=$((failures + 1))
}

# Half a minute into the song, where it is full; the reference is xmrender's render from there.
from=1323000
"$xmrender" "$scratch/reference.wav" --from $from --seconds 20 >/dev/null ||
  { echo "FAIL: xmrender does not render the reference"; exit 1; }

start_server "module-null-sink sink_name=probe rate=44100"
pactl set-default-sink probe
# What is measured is the sound path, not the machine's load: where allowed, the server and the
# probe (its device and mixing threads with it) run at real-time priority, as a desktop's sound
# server does. On a machine busy with other work a server at normal priority runs late by tens
# of milliseconds, and so do both streams' clocks.
rt=()
if chrt -a -r -p 20 "$(cat "$XDG_RUNTIME_DIR/pulse/pid")" 2>/dev/null && chrt -f 10 true 2>/dev/null; then
  rt=(chrt -f 10)
else
  echo "note: no real-time priority here; the figures may stray on a busy machine"
fi
sync=("${rt[@]}" "$probe" --monitor probe.monitor --reference "$scratch/reference.wav" --from $from --seconds 6)
# Within a frame of 60 per second, whatever the server holds.
measure "server stream, 20 ms held" env PULSE_LATENCY_MSEC=20 "${sync[@]}" --expect-output server --within 16.7
measure "server stream, 200 ms held" env PULSE_LATENCY_MSEC=200 "${sync[@]}" --expect-output server --within 16.7
# SDL's estimate leaves out what the server holds: at 200 ms its pictures lead by well over a frame.
measure "SDL, 20 ms held" env SDL_AUDIODRIVER=pulseaudio PULSE_LATENCY_MSEC=20 "${sync[@]}" --expect-output sdl
measure "SDL, 200 ms held" env SDL_AUDIODRIVER=pulseaudio PULSE_LATENCY_MSEC=200 "${sync[@]}" --expect-output sdl \
  --lead-at-least 50

# The faults, with ALSA's null device as SDL's fallback so that the fallback is seen to be taken.
printf 'pcm.!default { type null }\n' >"$scratch/alsa.conf"
export ALSA_CONFIG_PATH=$scratch/alsa.conf
plain=("$probe" --from $from)
# The server gone mid-show: the song goes on silently at the pace of the clock, never going back,
# and nothing is said about it.
(sleep 2.5; pulseaudio --kill) &
run "server gone mid-show" "${plain[@]}" --seconds 5 --expect-output server --keeps-pace 1 2>"$scratch/err"
wait
if [ -s "$scratch/err" ]; then echo "FAIL: messages on the server's going:"; cat "$scratch/err"; failures=$((failures + 1)); fi
stop_server
# A server that refuses the stream (it has no sink), and no server at all: SDL's audio, at once.
# (ALSA's null device takes sound faster than it plays, so SDL's position is not checked here.)
start_server
run "server without a sink" "${plain[@]}" --seconds 1 --expect-output sdl --open-within 3000
# A server that does not answer (stopped): the wait for it is bounded, and SDL does not wait again.
server_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
kill -STOP "$server_pid"
run "server not answering" "${plain[@]}" --seconds 1 --expect-output sdl --open-within 5000
kill -CONT "$server_pid"
stop_server
run "no server" "${plain[@]}" --seconds 1 --expect-output sdl --open-within 3000

echo "FAILURES: $failures"
[ $failures -eq 0 ]
