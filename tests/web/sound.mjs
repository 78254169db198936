// A private sound server for the browsers to play through: PulseAudio with one null sink at
// 44,100 Hz whose monitor is recorded, in a runtime folder of its own so that tests beside it
// (and their own servers) never share it.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { check, fail } from './browser.mjs';

const sink = 'demo';

function run(command, args, env) {
  const result = spawnSync(command, args, { env, encoding: 'utf8' });
  if (result.error) throw new Error(`${command}: ${result.error.message} (scripts/setup test installs it)`);
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

// Starts the server; returns { env } (to give every browser) and stop(). Its clients ask it to hold
// a fifth of a second, so that a busy machine less often starves it.
export function startSoundServer() {
  const folder = mkdtempSync(join(tmpdir(), 'web-sound-'));
  const env = { ...process.env, XDG_RUNTIME_DIR: folder, PULSE_RUNTIME_PATH: join(folder, 'pulse'), HOME: folder };
  delete env.PULSE_SERVER;
  env.PULSE_LATENCY_MSEC = '200';
  run('pulseaudio', ['-n', '--daemonize=yes', '--exit-idle-time=-1', '--log-target=stderr',
                     `--load=module-null-sink sink_name=${sink} rate=44100`,
                     '--load=module-native-protocol-unix'], env);
  run('pactl', ['set-default-sink', sink], env);
  return {
    env,
    stop() {
      spawnSync('pulseaudio', ['--kill'], { env });
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Records what the sink plays from now on; stop() resolves to its 16-bit stereo frames.
export function recordSink(server) {
  const recorder = spawn('parec', ['-d', `${sink}.monitor`, '--rate=44100', '--channels=2', '--format=s16le'],
                         { env: server.env, stdio: ['ignore', 'pipe', 'inherit'] });
  const chunks = [];
  recorder.stdout.on('data', (chunk) => chunks.push(chunk));
  const ended = new Promise((resolve) => recorder.once('close', resolve));
  return {
    async stop() {
      recorder.kill();
      await ended;
      const bytes = Buffer.concat(chunks);
      return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4) * 2);
    },
  };
}

// The song as the player renders it (xmrender), 16-bit stereo frames from its WAV's data chunk.
export function renderSong(xmrender, seconds) {
  const folder = mkdtempSync(join(tmpdir(), 'web-song-'));
  try {
    const wav = join(folder, 'song.wav');
    run(xmrender, [wav, '--seconds', String(seconds)], process.env);
    const bytes = readFileSync(wav);
    let at = 12;
    while (at + 8 <= bytes.length && bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
    const data = bytes.subarray(at + 8, at + 8 + bytes.readUInt32LE(at + 4));
    return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// What was recorded against the song, frame for frame. The recording is cut into the runs that
// equal a stretch of the song exactly: each run is found by correlation (a window of the recording
// looked up among all the song's windows) and then followed frame by frame until it parts from
// the song. Frames that belong to no run are silence (before the music, or time a stalled engine
// filled in) or foreign: sound that is nowhere in the song. Between two runs is a break: its
// frames (gap), how many of them sound (sounding), and how far the song moved against the
// recording across it (shift: negative when time was put in, positive when some was left out).
// Returns { runs: [{ at, songAt, frames }], breaks: [{ at, gap, sounding, shift }], foreign, longest }.
const keyFrames = 8;
function keyAt(samples, frame) {
  let hash = 0;
  for (let i = 2 * frame; i < 2 * (frame + keyFrames); ++i) hash = (Math.imul(hash, 31) + samples[i]) | 0;
  return hash;
}
function silentAt(samples, frame, frames) {
  for (let i = 2 * frame; i < 2 * (frame + frames); ++i) if (samples[i] !== 0) return false;
  return true;
}
export function compareWithSong(recording, song) {
  const songFrames = song.length / 2;
  const recordedFrames = recording.length / 2;
  const index = new Map();
  for (let frame = 0; frame + keyFrames <= songFrames; ++frame) {
    if (silentAt(song, frame, keyFrames)) continue;
    const key = keyAt(song, frame);
    const known = index.get(key);
    if (known === undefined) index.set(key, frame);
    else if (typeof known === 'number') index.set(key, [known, frame]);
    else if (known.length < 64) known.push(frame);
  }
  const sameFrames = (at, songAt) => {
    let frames = 0;
    while (at + frames < recordedFrames && songAt + frames < songFrames &&
           recording[2 * (at + frames)] === song[2 * (songAt + frames)] &&
           recording[2 * (at + frames) + 1] === song[2 * (songAt + frames) + 1]) ++frames;
    return frames;
  };
  const runs = [];
  let foreign = 0;
  let at = 0;
  while (at + keyFrames <= recordedFrames) {
    if (silentAt(recording, at, 1)) {
      ++at;
      continue;
    }
    const known = index.get(keyAt(recording, at));
    let best = { frames: 0, songAt: 0 };
    for (const songAt of known === undefined ? [] : [known].flat()) {
      const frames = sameFrames(at, songAt);
      if (frames > best.frames) best = { frames, songAt };
    }
    // A run shorter than a block is a chance likeness, not the song.
    if (best.frames >= 128) {
      runs.push({ at, songAt: best.songAt, frames: best.frames });
      at += best.frames;
    } else {
      ++foreign;
      ++at;
    }
  }
  const longest = runs.reduce((most, run) => Math.max(most, run.frames), 0);
  const breaks = runs.slice(1).map((run, i) => {
    const before = runs[i];
    const end = before.at + before.frames;
    let sounding = 0;
    for (let frame = end; frame < run.at; ++frame) if (!silentAt(recording, frame, 1)) ++sounding;
    return { at: end, gap: run.at - end, sounding, shift: (run.songAt - run.at) - (before.songAt - before.at) };
  });
  return { runs, breaks, foreign, longest };
}

// The longest stretch in which the recording follows the song at one alignment: runs whose breaks
// are silence laid over the song in place (an engine that missed its turn writes silence and
// goes on where it should be), with how much of it is such silence.
// Returns { at, frames, silent }.
export function longestAligned({ runs, breaks }, allowedSounding) {
  let best = { at: 0, frames: 0, silent: 0 };
  let first = 0;
  let silent = 0;
  for (let i = 0; i < runs.length; ++i) {
    if (i > first) {
      const b = breaks[i - 1];
      if (b.shift !== 0 || b.sounding > allowedSounding) {
        first = i;
        silent = 0;
      } else {
        silent += b.gap;
      }
    }
    const frames = runs[i].at + runs[i].frames - runs[first].at;
    if (frames > best.frames) best = { at: runs[first].at, frames, silent };
  }
  return best;
}

const rate = 44100;
const cleanFrames = 10 * rate;
// Where an engine's output breaks off, a few frames around the break may be neither the song nor
// silence (a fade, a part-filled buffer); a block of the page's that is wrong is 882 frames.
const foreignFramesPerBreak = 256;
// How often a capture is played when the engine alone breaks it up.
export const attempts = 2;

// Runs in the page: the worklet's counts and the context's state for judgeSound.
export function soundCounts() {
  const audio = Module.webAudio;
  return {
    late: audio.lateBlocks, lost: audio.lostBlocks, state: audio.context.state, lead: audio.leastLeadFrames,
    latency: (audio.context.baseLatency || 0) + (audio.context.outputLatency || 0),
  };
}

// The sound in turn: the page's counts, then the recording against the song. An engine that
// misses its turn breaks its output with silence, laid over the song in place or put in (the song
// then moves later against the recording by a fraction of a second, and may skip as much to catch
// up); the page's own faults are other: blocks it counts as repeated or dropped, sound that is not
// the song, or a jump by its ring's two seconds. The recording must follow the song at one
// alignment for ten seconds, every sounding frame equal to the song's and at most a quarter of it
// the engine's silence laid over it in place. Resolves to true when done with the sound, false
// when only the engine kept the recording from it (worth one more try).
export function judgeSound({ counts, samples }, song, attempt) {
  const compared = compareWithSong(samples, song);
  const { runs, breaks, foreign, longest } = compared;
  const aligned = longestAligned(compared, foreignFramesPerBreak);
  const first = runs[0] || { at: 0, songAt: 0 };
  const seconds = (frames) => `${(frames / rate).toFixed(2)} s`;
  console.log(`sound, try ${attempt}: ${counts.late} blocks repeated and ${counts.lost} dropped by the page, ` +
              `latency ${(counts.latency * 1000).toFixed(0)} ms, mixed at least ${(counts.lead / 44.1).toFixed(0)} ms ` +
              `ahead; recorded ${seconds(samples.length / 2)}, the song from its frame ${first.songAt} on; ` +
              `${runs.length} exact runs, the longest ${seconds(longest)}; ${foreign} frames foreign to the song; ` +
              `at one alignment for ${seconds(aligned.frames)}, ${seconds(aligned.silent)} of it the engine's silence`);
  if (breaks.length) {
    console.log('  breaks (recorded frame: frames, sounding, shift): ' +
                breaks.map((b) => `${b.at}: ${b.gap}, ${b.sounding}, ${b.shift}`).join(' | '));
  }
  const pagesBreaks = breaks.filter((b) => b.sounding > foreignFramesPerBreak || Math.abs(b.shift) >= rate / 2);
  check(counts.state === 'running', `the audio context runs (${counts.state})`);
  check(counts.late === 0, `the worklet never plays a block again before the page refilled it (${counts.late})`);
  check(counts.lost === 0, `the page never replaces a block the worklet has not played (${counts.lost})`);
  let songFirst = 0;
  while (2 * songFirst < song.length && silentAt(song, songFirst, 1)) ++songFirst;
  const heardFromFirst = runs.length > 0 && first.songAt <= songFirst + 2;
  // An engine may also lose the first moments of its output as the stream starts (the recording
  // then begins a fraction of a second into the song, a few frames of the start's ramp before it):
  // a page that skips the start does so every time, so a late start once is worth another try.
  const lateStart = runs.length > 0 && !heardFromFirst && first.songAt - songFirst < rate / 2;
  const breaksAndStart = breaks.length + (lateStart ? 1 : 0);
  const enginesOwn = counts.late === 0 && counts.lost === 0 && pagesBreaks.length === 0 &&
    foreign <= foreignFramesPerBreak * breaksAndStart;
  if (lateStart && enginesOwn && attempt < attempts) {
    console.log(`  the engine began its output ${seconds(first.songAt - songFirst)} into the song (the page ` +
                'counted nothing wrong): played once more');
    return false;
  }
  check(heardFromFirst,
        `the sink plays the song from its first sound (frame ${first.songAt}; the song sounds from frame ${songFirst})`);
  check(foreign <= foreignFramesPerBreak * breaks.length,
        `nothing but the song is played (${foreign} foreign frames at ${breaks.length} breaks)`);
  check(pagesBreaks.length === 0, `the song never jumps nor plays other sound (${JSON.stringify(pagesBreaks)})`);
  if (aligned.frames >= cleanFrames && aligned.silent <= aligned.frames / 4) return true;
  if (enginesOwn && attempt < attempts) {
    console.log('  the engine broke its output (the page counted nothing wrong): played once more');
    return false;
  }
  fail(`the sink's recording follows the song for no ten seconds (at most ${seconds(aligned.frames)}, ` +
       `${seconds(aligned.silent)} of it silence)`);
  return true;
}

