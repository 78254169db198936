// The show on its page, as a visitor meets it: the start question, a key that answers it and so
// unlocks the sound, the music heard by the audio clock, the page hidden and shown again, Escape
// and the exit screen, the offer to play again; Yes making the canvas fullscreen; a tap answering
// the question on a touch screen; and a browser without audio worklets told so.
//
//   node show_test.mjs site SERVE_WEB SITE_FOLDER
//   node show_test.mjs file PAGE.html
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { check, checkLayout, fail, newPage, openBrowser, pageLayout, pageUnderTest } from './browser.mjs';
import { colourShares } from './frames.mjs';

const visible = (page, selector) => page.locator(selector).isVisible();

// Fractions of the shown canvas that are near black and that are the exit screen's red.
async function shownColours(page) {
  const shot = await page.locator('#screen').screenshot();
  return page.evaluate(colourShares, shot.toString('base64'));
}

const heardSongMs = (page) => page.evaluate(() => Module._webHeardSongMs());

// How far the last frame's show time was ahead of the song heard as it began (the music starts at
// 13.7 s of show time); it stays the same while picture and sound go together.
const pictureAheadOfSound = (page) => page.evaluate(() => Module._webShowMs() - 13700 - Module._webFrameSongMs());

// Headless Chromium keeps every page visible, so hiding is played as the browser does it for a tab
// that is playing sound: the page is told it is hidden and gets no animation frames until it is
// shown again, while its timers and its audio go on.
function installPageVisibility() {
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
async function latencyGrows(page) {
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
async function hideBeforeTheMusic(page) {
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
async function hideAndShow(page) {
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

async function answerNoAndWatch(page, url) {
  await page.addInitScript(installPageVisibility);
  await page.goto(url);
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
  check(await page.evaluate(() => !window.crossOriginIsolated), 'the page runs without cross-origin isolation');
  check(await page.locator('#start-caption').textContent() === 'Start Fullscreen?', 'the question has its caption');
  check((await page.locator('#start').textContent()).includes('Would You Like to Start in Fullscreen?'),
        'the question has its text');
  check(!(await page.locator('#screen').evaluate((canvas) => canvas.style.visibility === 'visible')),
        'the canvas stays hidden until the question is answered');

  await page.keyboard.press('n');
  await page.waitForFunction(() => document.getElementById('screen').style.visibility === 'visible', null,
                             { timeout: 60000 });
  check(await page.evaluate(() => document.fullscreenElement === null), 'No leaves the page as it is');
  await page.waitForFunction(() => Module.webAudio && Module.webAudio.context.state === 'running', null,
                             { timeout: 10000 });
  console.log('answered No: the show runs and the audio context is running');
  await hideBeforeTheMusic(page);

  // The music starts at 13.7 s of show time; the player then reports what the audio clock says
  // is being heard, which must move on at the pace of the clock.
  await page.waitForFunction(() => Module._webHeardSongMs() > 0, null, { timeout: 60000 });
  const first = await heardSongMs(page);
  const wallStart = Date.now();
  await page.waitForTimeout(3000);
  const second = await heardSongMs(page);
  const wallMs = Date.now() - wallStart;
  console.log(`heard song position ${first} ms, then ${second} ms ${wallMs} ms later`);
  check(second - first >= wallMs * 0.5 && second - first <= wallMs * 1.5,
        `the heard position moves at the audio clock's pace (${second - first} ms in ${wallMs} ms)`);

  await hideAndShow(page);
  await latencyGrows(page);

  // The exit screen is drawn over the main scene, which shows once the wall has turned (about
  // 22 s into the show, 8.3 s into the song).
  await page.waitForFunction(() => Module._webHeardSongMs() > 9500, null, { timeout: 60000 });
  const before = await shownColours(page);
  console.log(`before Escape: ${(before.dark * 100).toFixed(1)} % dark, ${(before.red * 100).toFixed(2)} % red`);
  // The main scene runs from 50 to 62 % dark (its letterbox and the CRT's edges), the exit screen
  // above 85 %; the picture may lead the heard song by a second or two, so any moment can be shown.
  check(before.dark < 0.75, 'the main scene is showing before Escape');
  // Every Escape stamps the quit time anew, so pressing it on keeps the exit screen up however
  // slowly the screenshots come; the screen must show within a few of them.
  await page.keyboard.press('Escape');
  let pressing = true;
  const keepPressing = (async () => {
    while (pressing) {
      await page.waitForTimeout(500);
      if (pressing) await page.keyboard.press('Escape');
    }
  })();
  let exit;
  for (let shot = 0; shot < 10; ++shot) {
    exit = await shownColours(page);
    if (exit.dark > 0.85 && exit.red > 0.002) break;
  }
  pressing = false;
  await keepPressing;
  console.log(`after Escape: ${(exit.dark * 100).toFixed(1)} % dark, ${(exit.red * 100).toFixed(2)} % red`);
  check(exit.dark > 0.85 && exit.red > 0.002, 'Escape brings up the exit screen, black with red lines');

  await page.locator('#again').waitFor({ state: 'visible', timeout: 15000 });
  check(await page.evaluate(() => Module._webHeardSongMs()) === 0, 'the player is released at the end');
  check(await page.evaluate(() => document.getElementById('screen').style.visibility === 'hidden'),
        'the canvas goes when the show ends');
  console.log('the show ended and offers to play again');
  await page.locator('#play-again').click();
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
  console.log('play again brings the question back');
}

async function answerYes(page, url) {
  await page.goto(url);
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('screen').style.visibility === 'visible', null,
                             { timeout: 60000 });
  check(await page.evaluate(() => document.fullscreenElement === document.getElementById('screen')),
        'Yes makes the canvas fullscreen');
  check(!(await visible(page, '#message')), 'no error box after a fullscreen start');
  console.log('answered Yes');
}

// On a touch screen the buttons are tapped; the tap is the gesture that lets the sound play.
async function tapYes(url) {
  const { browser, page } = await openBrowser({ hasTouch: true, isMobile: true });
  try {
    await page.goto(url);
    await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
    await page.locator('#yes').tap();
    await page.waitForFunction(() => document.getElementById('screen').style.visibility === 'visible', null,
                               { timeout: 60000 });
    check(await page.evaluate(() => document.fullscreenElement === document.getElementById('screen')),
          'a tap on Yes makes the canvas fullscreen');
    await page.waitForFunction(() => Module.webAudio && Module.webAudio.context.state === 'running', null,
                               { timeout: 10000 });
    check(page.problems.length === 0, `after a tap the page reported ${page.problems.join(' | ')}`);
    console.log('a tap answered Yes and the audio context is running');
  } finally {
    await browser.close();
  }
}

// A phone in Chromium's mobile emulation (touch, 390x844 at device scale 3), upright and on its
// side, whose browser has no element fullscreen (as every browser on one maker's phones): the
// picture fits the screen at 4:3 with sharp pixels, the buttons are tall enough to tap, and a tap
// on Yes plays the show in the page after the desktop's "Fullscreen error".
async function phone(url) {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const where = `a ${width}x${height} phone`;
    const { browser, page } = await openBrowser({ viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    try {
      await page.addInitScript(() => { delete Element.prototype.requestFullscreen; });
      await page.goto(url);
      await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
      const { buttons } = await page.evaluate(pageLayout);
      await page.locator('#yes').tap();
      await page.waitForFunction(() => document.getElementById('screen').style.visibility === 'visible', null,
                                 { timeout: 60000 });
      await page.waitForFunction(() => Module.webAudio && Module.webAudio.context.state === 'running', null,
                                 { timeout: 10000 });
      const showMs = await page.evaluate(() => Module._webShowMs());
      await page.waitForFunction((before) => Module._webShowMs() > before + 1000, showMs, { timeout: 20000 });
      const layout = { ...(await page.evaluate(pageLayout)), buttons };
      console.log(`${where}: ${JSON.stringify(layout)}`);
      checkLayout(layout, where);
      check(await page.evaluate(() => window.devicePixelRatio) === 3, `${where}: three device pixels to the CSS pixel`);
      check(await page.locator('#message-text').textContent() === 'Fullscreen error' && await visible(page, '#message'),
            `${where}: Yes without element fullscreen says "Fullscreen error" and plays on in the page`);
      check(page.problems.length === 1 && page.problems[0] === 'Error: Fullscreen error',
            `${where}: the page reported ${page.problems.join(' | ')}`);
    } finally {
      await browser.close();
    }
  }
}

// A browser without audio worklets (the constructor taken away) is told so in a sentence, and is
// not asked a question whose answer could not start the sound.
async function withoutAudioWorklets(context, url) {
  const page = await newPage(context);
  await page.addInitScript(() => { delete window.AudioWorkletNode; });
  await page.goto(url);
  await page.locator('#message').waitFor({ state: 'visible', timeout: 60000 });
  const text = await page.locator('#message-text').textContent();
  check(text === 'This browser cannot play the show: it offers no audio worklets.',
        `the page says what the browser lacks ("${text}")`);
  check(await page.locator('#message-caption').textContent() === 'Error', 'the sentence comes as an error');
  await page.waitForTimeout(1000);
  check(!(await visible(page, '#start')) && !(await visible(page, '#loading')),
        'neither the question nor the loading note shows beside it');
  check(page.problems.length === 1 && page.problems[0].includes('no audio worklets'),
        `the page logs that one error (${page.problems.join(' | ')})`);
  console.log('without audio worklets: ' + text);
  await page.close();
}

// The site's page opened from disk cannot fetch its program, and says what to open instead.
async function siteFromDisk(context, folder) {
  const page = await newPage(context);
  await page.goto(pathToFileURL(join(folder, 'index.html')).href);
  await page.locator('#message').waitFor({ state: 'visible', timeout: 60000 });
  const text = await page.locator('#message-text').textContent();
  check(text.includes('open orvandel-skyline.html instead'), `the site's page from disk says what to open ("${text}")`);
  check(!(await visible(page, '#loading')), 'the loading note goes');
  console.log('the site\'s page from disk: ' + text);
  await page.close();
}

// While the program downloads, the page says so.
async function loadingNote(context, url) {
  const page = await newPage(context);
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  await page.route('**/index.wasm', async (route) => {
    await released;
    await route.continue();
  });
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForTimeout(500);
  check(await visible(page, '#loading') && (await page.locator('#loading').textContent()) === 'Loading…',
        'the page says it is loading while the program downloads');
  check(!(await visible(page, '#start')), 'the question waits for the program');
  release();
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
  check(!(await visible(page, '#loading')), 'the loading note goes when the question comes');
  console.log('the loading note shows while the program downloads');
  await page.close();
}

const { way, url, folder, close } = await pageUnderTest(process.argv.slice(2));
const { browser, page } = await openBrowser();
try {
  if (way === 'file') {
    const bytes = statSync(fileURLToPath(url)).size;
    console.log(`the one file: ${bytes} bytes`);
    check(bytes < 2000000, `the one file stays under 2 MB (${bytes} bytes)`);
  }
  await answerNoAndWatch(page, url);
  await answerYes(page, url);
  check(page.problems.length === 0, `the page reported ${page.problems.join(' | ')}`);
  await tapYes(url);
  await phone(url);
  await withoutAudioWorklets(page.context(), url);
  // Only the site comes in pieces that can be held back, or be missing from disk.
  if (way === 'site') {
    await loadingNote(page.context(), url);
    await siteFromDisk(page.context(), folder);
  }
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  close();
}
