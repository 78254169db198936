// What a visitor does to a playing page, shared by the tests of every engine. Each takes a page
// that offers evaluate(fn, arg), waitForFunction(fn, arg, { timeout }) and waitForTimeout(ms)
// (and goto(url), where it loads one).
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { check, serveHeldBack } from './browser.mjs';

export const heardSongMs = (page) => page.evaluate(() => Module._webHeardSongMs());

// How far the last frame's show time was ahead of the song heard as it began (the music starts at
// 13.7 s of show time); it stays the same while picture and sound go together.
const pictureAheadOfSound = (page) => page.evaluate(() => Module._webShowMs() - 13700 - Module._webFrameSongMs());

// Headless Chromium keeps every page visible, so hiding is played as the browser does it for a tab
// that is playing sound: the page is told it is hidden and gets no animation frames until it is
// shown again, while its timers and its audio go on.
export function installPageVisibility() {
  const requestFrame = window.requestAnimationFrame.bind(window);
  let hidden = false;
  let held = [];
  window.requestAnimationFrame = (callback) => {
    if (!hidden) return requestFrame(callback);
    held.push(callback);
    return 0;
  };
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
  Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
  window.setPageHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
    if (hidden) return;
    for (const callback of held) requestFrame(callback);
    held = [];
  };
}

// The output latency can grow (another output device); what is heard then stands still for as
// long, and the heard position must wait, not step back: to the player a step back would be a
// wrap of the device's counter, a jump of more than a second through the song.
export async function latencyGrows(page) {
  const before = await heardSongMs(page);
  await page.evaluate(() => {
    const context = Module.webAudio.context;
    const grown = (context.baseLatency || 0) + (context.outputLatency || 0) + 0.5;
    Object.defineProperty(context, 'outputLatency', { configurable: true, get: () => grown });
    Object.defineProperty(context, 'baseLatency', { configurable: true, get: () => 0 });
  });
  const wallStart = Date.now();
  await page.waitForTimeout(1000);
  const after = await heardSongMs(page);
  const wallMs = Date.now() - wallStart;
  await page.evaluate(() => {
    delete Module.webAudio.context.outputLatency;
    delete Module.webAudio.context.baseLatency;
  });
  console.log(`latency up by 0.5 s: the heard song went from ${before} ms to ${after} ms in ${wallMs} ms`);
  check(after >= before && after - before <= wallMs - 250,
        `the heard position waits while the latency grows (${after - before} ms in ${wallMs} ms)`);
}

// Hidden before the music starts, the show waits and comes back where it was: the visitor misses
// nothing, and a page hidden across the music's start cannot bring the picture back ahead of it.
export async function hideBeforeTheMusic(page) {
  await page.waitForFunction(() => Module._webShowMs() > 1000, null, { timeout: 30000 });
  await page.evaluate(() => window.setPageHidden(true));
  await page.waitForTimeout(500);
  const hiddenShowMs = await page.evaluate(() => Module._webShowMs());
  await page.waitForTimeout(4000);
  await page.evaluate(() => window.setPageHidden(false));
  await page.waitForFunction((before) => Module._webShowMs() > before, hiddenShowMs, { timeout: 10000 });
  const shownShowMs = await page.evaluate(() => Module._webShowMs());
  console.log(`hidden 4 s before the music: the show went from ${hiddenShowMs} ms to ${shownShowMs} ms`);
  check(shownShowMs - hiddenShowMs < 2000,
        `the show waits while a page without music is hidden (${shownShowMs - hiddenShowMs} ms on)`);
}

// Hidden for longer than the two seconds the worklet holds: the sound must go on from the page's
// timer, and on its return the picture must be where the sound is.
export async function hideAndShow(page) {
  const aheadBefore = await pictureAheadOfSound(page);
  const handedOnBefore = await page.evaluate(() => Module.webAudio.blocksHandedOn);
  await page.evaluate(() => window.setPageHidden(true));
  // The frame asked for before the page was hidden may still come.
  await page.waitForTimeout(1000);
  const hiddenShowMs = await page.evaluate(() => Module._webShowMs());
  await page.waitForTimeout(2500);
  const frozenShowMs = await page.evaluate(() => Module._webShowMs());
  const handedOn = (await page.evaluate(() => Module.webAudio.blocksHandedOn)) - handedOnBefore;
  check(frozenShowMs === hiddenShowMs,
        `no frames are drawn while the page is hidden (${frozenShowMs - hiddenShowMs} ms)`);
  await page.evaluate(() => window.setPageHidden(false));
  await page.waitForTimeout(500);
  const aheadAfter = await pictureAheadOfSound(page);
  const { late, lost, lead } = await page.evaluate(() => ({
    late: Module.webAudio.lateBlocks, lost: Module.webAudio.lostBlocks, lead: Module.webAudio.leastLeadFrames,
  }));
  const state = await page.evaluate(() => Module.webAudio.context.state);
  console.log(`hidden 3.5 s: ${handedOn} blocks handed on, ${late} played late, mixed at least ` +
              `${(lead / 44.1).toFixed(0)} ms ahead; picture ahead of sound by ` +
              `${aheadBefore} ms before, ${aheadAfter} ms after`);
  check(handedOn >= 100, `the sound is mixed on while the page is hidden (${handedOn} blocks in 3.5 s)`);
  check(late === 0, `the worklet never comes round to a block before it is mixed anew (${late} late)`);
  check(lost === 0, `no block is mixed anew before the worklet has played it (${lost} lost)`);
  check(state === 'running', 'the sound plays on after the page is shown again');
  // The song's own millisecond count runs a few per cent behind its frames (each mixed stretch adds
  // its length rounded down), so the two part by some 200 ms over these seconds; had either stood
  // still while the page was hidden, they would be 3.5 s apart.
  check(Math.abs(aheadAfter - aheadBefore) <= 1000,
        `picture and sound come back together (${aheadBefore} ms, then ${aheadAfter} ms)`);
}


const shown = (selector) => {
  const element = document.querySelector(selector);
  return !element.hidden && getComputedStyle(element).display !== 'none';
};

// While the program downloads, the page says so, and the question waits for it. The download is
// held back by a host of the test's own, which works whatever the browser's driver can do.
export async function loadingNote(page, folder) {
  const host = await serveHeldBack(folder, 'index.wasm');
  try {
    await page.goto(host.url);
    await page.waitForTimeout(500);
    const note = await page.evaluate(() => document.getElementById('loading').textContent);
    check(await page.evaluate(shown, '#loading') && note === 'Loading…',
          `the page says it is loading while the program downloads ("${note}")`);
    check(!(await page.evaluate(shown, '#start')), 'the question waits for the program');
    host.release();
    await page.waitForFunction(shown, '#start', { timeout: 60000 });
    check(!(await page.evaluate(shown, '#loading')), 'the loading note goes when the question comes');
    console.log('the loading note shows while the program downloads');
  } finally {
    host.close();
  }
}

// The site's page opened from disk: a browser that lets it fetch the program beside it (Firefox)
// asks the question; one that does not says what to open instead. Either way the loading note goes.
export async function siteFromDisk(page, folder) {
  await page.goto(pathToFileURL(join(folder, 'index.html')).href);
  await page.waitForFunction(() => !document.getElementById('message').hidden || !document.getElementById('start').hidden,
                             null, { timeout: 60000 });
  const state = await page.evaluate(() => ({
    question: !document.getElementById('start').hidden,
    message: document.getElementById('message').hidden ? null : document.getElementById('message-text').textContent,
    loading: !document.getElementById('loading').hidden,
  }));
  console.log(`the site's page from disk: ${JSON.stringify(state)}`);
  check(state.question !== Boolean(state.message), 'the page from disk shows the question or a message, not both');
  check(state.question || state.message.includes('open orvandel-skyline.html instead'),
        `the site's page from disk says what to open ("${state.message}")`);
  check(!state.loading, 'the loading note goes');
}
