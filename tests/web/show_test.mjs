// The show on its page, as a visitor meets it: the start question, a key that answers it and so
// unlocks the sound, the music heard by the audio clock, Escape and the exit screen, the offer to
// play again; and Yes making the canvas fullscreen.
//
//   node show_test.mjs SERVE_WEB SITE
import { check, fail, openBrowser, serve } from './browser.mjs';

const [serveWeb, site] = process.argv.slice(2);

const visible = (page, selector) => page.locator(selector).isVisible();

// Fractions of the shown canvas that are near black and that are the exit screen's red.
async function shownColours(page) {
  const shot = await page.locator('#screen').screenshot();
  return page.evaluate(async (png) => {
    const blob = await (await fetch('data:image/png;base64,' + png)).blob();
    const image = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let dark = 0;
    let red = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] < 40 && data[i + 1] < 40 && data[i + 2] < 40) ++dark;
      if (data[i] > 120 && data[i + 1] < 60 && data[i + 2] < 60) ++red;
    }
    const count = data.length / 4;
    return { dark: dark / count, red: red / count };
  }, shot.toString('base64'));
}

const heardSongMs = (page) => page.evaluate(() => Module._webHeardSongMs());

async function answerNoAndWatch(page, url) {
  await page.goto(url);
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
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

  // The exit screen is drawn over the main scene, which shows once the wall has turned (about
  // 22 s into the show, 8.3 s into the song).
  await page.waitForFunction(() => Module._webHeardSongMs() > 9500, null, { timeout: 60000 });
  const before = await shownColours(page);
  console.log(`before Escape: ${(before.dark * 100).toFixed(1)} % dark, ${(before.red * 100).toFixed(2)} % red`);
  check(before.dark < 0.6, 'the main scene is showing before Escape');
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

const { server, url } = await serve(serveWeb, site);
const { browser, page } = await openBrowser();
try {
  await answerNoAndWatch(page, url);
  await answerYes(page, url);
  check(page.problems.length === 0, `the page reported ${page.problems.join(' | ')}`);
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  server.kill();
}
