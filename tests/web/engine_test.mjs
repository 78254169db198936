// The page in the other two browser engines, Firefox (ESR) and WebKit (WebKitGTK's MiniBrowser),
// played through as a visitor meets it, with what it plays recorded where it leaves the browser:
// the fixed-time frame against demo-capture; the question answered by key, the page hidden before
// and during the music and the output latency growing, the sound as the private sound server's
// sink received it compared with xmrender's render frame for frame, and the page's own counts of
// repeated and dropped blocks; Escape, the exit screen and the offer to play
// again; Yes, with fullscreen and where the browser has no element fullscreen; a tap (Firefox) or
// a click (WebKit's driver offers no touch input) answering; a phone-sized window (WebKit); a
// browser without audio worklets told so; and, for the site, the loading note and its page opened
// from disk.
//
//   node engine_test.mjs ENGINE DEMO_CAPTURE XMRENDER site SERVE_WEB SITE_FOLDER
//   node engine_test.mjs ENGINE DEMO_CAPTURE XMRENDER file PAGE.html
//
// ENGINE is firefox or webkit. The sound is judged as sound.mjs says; a capture that only the engine
// broke up (a busy machine) is played once more before the test fails.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { check, checkLayout, fail, pageLayout, pageUnderTest, pageWithScript } from './browser.mjs';
import { openEngine, waitFor } from './engines.mjs';
import { address, allowedOutliers, channelTolerance, colourShares, countOutliers, nativeFrame, searchRadius } from './frames.mjs';
import { judgeSound, recordSink, renderSong, soundCounts, startSoundServer } from './sound.mjs';
import { hideAndShow, hideBeforeTheMusic, installPageVisibility, latencyGrows, loadingNote, siteFromDisk } from './visitor.mjs';

const [engine, demoCapture, xmrender, ...where] = process.argv.slice(2);

const canvasVisible = () => document.getElementById('screen').style.visibility === 'visible';

async function frameMatches(page, url) {
  const moment = { name: 'raster strips', at: 15000, kick: 14880, neon: 0 };
  const folder = mkdtempSync(join(tmpdir(), 'web-frames-'));
  try {
    const png = nativeFrame(demoCapture, moment, folder);
    await page.goto(address(url, moment));
    await waitFor(page, () => document.documentElement.dataset.frame === 'composed', null, 60000, 'the composed frame');
    const result = await page.evaluate(countOutliers, { png, searchRadius, channelTolerance });
    console.log(`${moment.name} (${moment.at} ms): ${JSON.stringify(result)}`);
    check(result.outliers <= allowedOutliers,
          `${moment.name}: the web frame differs from the native one (${JSON.stringify(result)}; at most ${allowedOutliers})`);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

async function question(page, url) {
  await page.goto(url);
  await waitFor(page, () => !document.getElementById('start').hidden, null, 60000, 'the question');
  check(await page.evaluate(() => document.getElementById('start-caption').textContent) === 'Start Fullscreen?',
        'the question has its caption');
  check(await page.evaluate(() => !window.crossOriginIsolated && document.getElementById('loading').hidden),
        'the page runs without cross-origin isolation, and the loading note has gone');
}

// Answers No by key while the sink is recorded; hides the page before the music and while it plays,
// makes the output latency grow, and plays until 18 s of the song have been heard. Resolves to the
// page's counts and what the sink received. The page is a copy that fakes hiding (visitor.mjs).
async function playAndRecord(page, url, server) {
  await question(page, url);
  check(!(await page.evaluate(canvasVisible)), 'the canvas stays hidden until the question is answered');
  const recording = recordSink(server);
  try {
    await page.press('n');
    await waitFor(page, canvasVisible, null, 60000, 'the canvas');
    check(await page.evaluate(() => document.fullscreenElement === null), 'No leaves the page as it is');
    await hideBeforeTheMusic(page);
    await waitFor(page, () => Module._webHeardSongMs() > 0, null, 60000, 'the music');
    const first = await page.evaluate(() => Module._webHeardSongMs());
    const wallStart = Date.now();
    await page.waitForTimeout(3000);
    const heard = (await page.evaluate(() => Module._webHeardSongMs())) - first;
    const wallMs = Date.now() - wallStart;
    check(heard >= wallMs * 0.5 && heard <= wallMs * 1.5,
          `the heard position moves at the audio clock's pace (${heard} ms in ${wallMs} ms)`);
    await hideAndShow(page);
    await latencyGrows(page);
    await waitFor(page, () => Module._webHeardSongMs() > 18000, null, 90000, '18 s of the song');
    const counts = await page.evaluate(soundCounts);
    return { counts, samples: await recording.stop() };
  } catch (error) {
    await recording.stop();
    throw error;
  }
}

async function escapeAndExit(page) {
  const shownColours = async () => {
    const shot = await page.screenshot('#screen');
    console.log(`  a screenshot after ${elapsed()}`);
    return page.evaluate(colourShares, shot);
  };
  const before = await shownColours();
  console.log(`before Escape: ${(before.dark * 100).toFixed(1)} % dark`);
  check(before.dark < 0.75, 'the main scene is showing before Escape');
  let exit;
  for (let shot = 0; shot < 10; ++shot) {
    // Every Escape restamps the quit time, so the exit screen stays up however slow the shots.
    await page.press('Escape');
    exit = await shownColours();
    if (exit.dark > 0.85 && exit.red > 0.002) break;
  }
  console.log(`after Escape: ${(exit.dark * 100).toFixed(1)} % dark, ${(exit.red * 100).toFixed(2)} % red`);
  check(exit.dark > 0.85 && exit.red > 0.002, 'Escape brings up the exit screen, black with red lines');
  await waitFor(page, () => !document.getElementById('again').hidden, null, 20000, 'the offer to play again');
  check(await page.evaluate(() => Module._webHeardSongMs() === 0 && document.getElementById('screen').style.visibility === 'hidden'),
        'the player is released and the canvas goes at the end');
  await page.click('#play-again');
  await waitFor(page, () => !document.getElementById('start').hidden, null, 60000, 'the question again');
  console.log('the show ended, offered to play again, and the question came back');
}

// Yes: the canvas fullscreen where the browser grants it; where the browser has no element
// fullscreen, the show in the page after the desktop's "Fullscreen error".
async function answerYes(page, url, withFullscreen) {
  await question(page, url);
  if (!withFullscreen) await page.evaluate(() => { delete Element.prototype.requestFullscreen; });
  await page.press('Enter');
  await waitFor(page, canvasVisible, null, 60000, 'the canvas after Yes');
  await waitFor(page, () => Module.webPage.audioContext && Module.webPage.audioContext.state === 'running', null, 20000, 'the sound');
  const showMs = await page.evaluate(() => Module._webShowMs());
  await waitFor(page, (before) => Module._webShowMs() > before + 1000, showMs, 20000, 'the show to go on');
  const state = await page.evaluate(() => ({
    fullscreen: document.fullscreenElement === document.getElementById('screen'),
    message: document.getElementById('message').hidden ? null : document.getElementById('message-text').textContent,
  }));
  if (withFullscreen) {
    check(state.fullscreen && state.message === null, `Yes makes the canvas fullscreen (${JSON.stringify(state)})`);
  } else {
    check(!state.fullscreen && state.message === 'Fullscreen error',
          `without element fullscreen Yes plays the show in the page (${JSON.stringify(state)})`);
  }
  console.log(`answered Yes ${withFullscreen ? 'with' : 'without'} element fullscreen: ${JSON.stringify(state)}`);
}

// A touch answers in Firefox; WebKit's driver has no touch input, so there a mouse click, which
// reaches the same click handler, stands in for it.
async function tapNo(page, url) {
  await question(page, url);
  if (page.tap) await page.tap('#no');
  else await page.click('#no');
  await waitFor(page, canvasVisible, null, 60000, 'the canvas after a tap');
  await waitFor(page, () => Module.webPage.audioContext && Module.webPage.audioContext.state === 'running', null, 20000, 'the sound after a tap');
  console.log(`${page.tap ? 'a tap' : 'a click'} answered No and the audio context is running`);
}

// WebKit is what every browser on a phone of one maker runs: its window at a phone's size, upright
// and on its side.
async function phoneWindow(page, url) {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    await page.setWindow(width, height);
    await question(page, url);
    await page.press('n');
    await waitFor(page, canvasVisible, null, 60000, 'the canvas');
    const layout = await page.evaluate(pageLayout);
    // The buttons are gone once answered: measure them on the question.
    await question(page, url);
    layout.buttons = (await page.evaluate(pageLayout)).buttons;
    console.log(`a ${width}x${height} window: ${JSON.stringify(layout)}`);
    checkLayout(layout, `${width}x${height} window`);
  }
  await page.setWindow(640, 480);
}

async function withoutAudioWorklets(page, under) {
  const copy = await pageWithScript(under, where[1], 'delete window.AudioWorkletNode;');
  try {
    await page.goto(copy.url);
    await waitFor(page, () => !document.getElementById('message').hidden, null, 60000, 'the message');
    const text = await page.evaluate(() => document.getElementById('message-text').textContent);
    check(text === 'This browser cannot play the show: it offers no audio worklets.',
          `the page says what the browser lacks ("${text}")`);
    check(await page.evaluate(() => document.getElementById('start').hidden && document.getElementById('loading').hidden),
          'neither the question nor the loading note shows beside it');
    console.log('without audio worklets: ' + text);
  } finally {
    copy.close();
  }
}

const under = await pageUnderTest(where);
const song = renderSong(xmrender, 40);
const server = startSoundServer();
const page = await openEngine(engine, server.env);
const started = Date.now();
const elapsed = () => `${((Date.now() - started) / 1000).toFixed(1)} s`;
try {
  await frameMatches(page, under.url);
  const visiting = await pageWithScript(under, where[1], `(${installPageVisibility})();`);
  try {
    for (let attempt = 1; ; ++attempt) {
      const played = await playAndRecord(page, visiting.url, server);
      if (judgeSound(played, song, attempt)) break;
    }
    await escapeAndExit(page);
  } finally {
    visiting.close();
  }
  check(page.problems.length === 0, `the page reported ${page.problems.join(' | ')}`);
  // Before any element fullscreen: leaving it brings MiniBrowser's toolbar back, and the toolbar's
  // width keeps the window wider than a phone.
  if (engine === 'webkit') await phoneWindow(page, under.url);
  await answerYes(page, under.url, true);
  await answerYes(page, under.url, false);
  await tapNo(page, under.url);
  await withoutAudioWorklets(page, under);
  // Only the site comes in pieces that can be held back, or be missing from disk.
  if (under.way === 'site') {
    await loadingNote(page, under.folder);
    await siteFromDisk(page, under.folder);
  }
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await page.close();
  server.stop();
  under.close();
  console.log(`${engine}, ${under.way}: ${((Date.now() - started) / 1000).toFixed(0)} s`);
}
