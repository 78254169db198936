// The show on its page, as a visitor meets it: the start question, a key that answers it and so
// unlocks the sound, the music heard by the audio clock, the page hidden and shown again, Escape
// and the exit screen, the offer to play again; Yes making the canvas fullscreen; a tap answering
// the question on a touch screen; and a browser without audio worklets told so.
//
//   node show_test.mjs XMRENDER site SERVE_WEB SITE_FOLDER
//   node show_test.mjs XMRENDER file PAGE.html
import { statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { check, checkLayout, fail, newPage, openBrowser, pageLayout, pageUnderTest } from './browser.mjs';
import { colourShares } from './frames.mjs';
import { judgeSound, recordSink, renderSong, soundCounts, startSoundServer } from './sound.mjs';
import { heardSongMs, hideAndShow, hideBeforeTheMusic, installPageVisibility, latencyGrows, loadingNote, siteFromDisk } from './visitor.mjs';

const visible = (page, selector) => page.locator(selector).isVisible();

// Fractions of the shown canvas that are near black and that are the exit screen's red.
async function shownColours(page) {
  const shot = await page.locator('#screen').screenshot();
  return page.evaluate(colourShares, shot.toString('base64'));
}

// From the answer until 18 s of the song have been heard, the sink recording all of it.
async function watchTheMusic(page, song, recording, attempt) {
  await page.keyboard.press('n');
  await page.waitForFunction(() => document.getElementById('screen').style.visibility === 'visible', null,
                             { timeout: 60000 });
  check(await page.evaluate(() => document.fullscreenElement === null), 'No leaves the page as it is');
  await page.waitForFunction(() => Module.webPage.audioContext && Module.webPage.audioContext.state === 'running', null,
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

  // Ten seconds and more to compare: the music plays on until 18 s of the song have been heard.
  await page.waitForFunction(() => Module._webHeardSongMs() > 18000, null, { timeout: 90000 });
  const counts = await page.evaluate(soundCounts);
  return judgeSound({ counts, samples: await recording.stop() }, song, attempt);
}

// Answers No and watches the show while the sink records it. Resolves to false when only the
// engine broke the recording up (worth one more try), true when done with the sound.
async function answerNoAndWatch(page, url, server, song, attempt) {
  await page.goto(url);
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
  check(await page.evaluate(() => !window.crossOriginIsolated), 'the page runs without cross-origin isolation');
  check(await page.locator('#start-caption').textContent() === 'Start Fullscreen?', 'the question has its caption');
  check((await page.locator('#start').textContent()).includes('Would You Like to Start in Fullscreen?'),
        'the question has its text');
  check(!(await page.locator('#screen').evaluate((canvas) => canvas.style.visibility === 'visible')),
        'the canvas stays hidden until the question is answered');

  const recording = recordSink(server);
  let done;
  try {
    done = await watchTheMusic(page, song, recording, attempt);
  } finally {
    await recording.stop();
  }

  // The exit screen is drawn over the main scene, which shows once the wall has turned (about
  // 22 s into the show, 8.3 s into the song).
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
  return done;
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
    await page.waitForFunction(() => Module.webPage.audioContext && Module.webPage.audioContext.state === 'running', null,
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
      await page.waitForFunction(() => Module.webPage.audioContext && Module.webPage.audioContext.state === 'running', null,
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

const [xmrender, ...where] = process.argv.slice(2);
const { way, url, folder, close } = await pageUnderTest(where);
const song = renderSong(xmrender, 40);
const server = startSoundServer();
const { browser, page } = await openBrowser({}, server.env);
try {
  if (way === 'file') {
    const bytes = statSync(fileURLToPath(url)).size;
    console.log(`the one file: ${bytes} bytes`);
    check(bytes < 2000000, `the one file stays under 2 MB (${bytes} bytes)`);
  }
  await page.addInitScript(installPageVisibility);
  for (let attempt = 1; !(await answerNoAndWatch(page, url, server, song, attempt)); ++attempt);
  await answerYes(page, url);
  check(page.problems.length === 0, `the page reported ${page.problems.join(' | ')}`);
  await tapYes(url);
  await phone(url);
  await withoutAudioWorklets(page.context(), url);
  // Only the site comes in pieces that can be held back, or be missing from disk.
  if (way === 'site') {
    const another = await newPage(page.context());
    await loadingNote(another, folder);
    await siteFromDisk(another, folder);
    await another.close();
  }
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  server.stop();
  close();
}
