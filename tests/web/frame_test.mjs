// The web build's pictures against the native ones: for each moment of the table, the page's test
// hook (?at=MS&kick=MS&neon=N[&quit=MS]) composes one frame through the program's own start-up,
// and demo-capture renders the same moment natively; the two must match within the tolerance.
//
//   node frame_test.mjs DEMO_CAPTURE site SERVE_WEB SITE_FOLDER
//   node frame_test.mjs DEMO_CAPTURE file PAGE.html
//
// The tolerance: every pixel of the web frame must find, in each colour channel, a native pixel
// no more than 2 pixels away whose value is within 10 % of full scale (26 of 255), except for at
// most 1 % of the frame (3,072 pixels). The two rasterisers (SwiftShader in Chromium, llvmpipe
// natively) disagree in three ways: the CRT's colour fringes shift each channel sideways by an
// amount drawn from a sine-based hash whose last digits differ between the two math libraries (up
// to about 3 pixels), nearest-texel edges of the fonts and images land a pixel apart, and the
// CRT's grain differs by up to 4 %. Measured at 28 moments across the show, the worst left 2,056
// pixels outside (a kick's wide fringes over the boot screen's text), the moments below at most
// 1,055. Plausible faults leave far more: the frame one 60 Hz frame late 11,000 or more at the
// moments that move fast, the kick left out 17,000 or more, the logo's flash 51,000, the wall's
// colour material 22,000, one colour per vertex block instead of per strip 206,000.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { check, fail, openBrowser, pageUnderTest } from './browser.mjs';

const [demoCapture, ...where] = process.argv.slice(2);
const searchRadius = 2;
const channelTolerance = 26;
const allowedOutliers = 3072;

// Between them every pass and every piece of the web layer's GL: the image fade, typed text and
// the pointer, strips with one colour per strip, the lit wall mid-turn, the logo's kick flash, the
// main scene with cube and greetings after a kick, and the exit screen.
const moments = [
  { name: 'insert disk', at: 2500 },
  { name: 'typing', at: 9000 },
  { name: 'raster strips', at: 15000, kick: 14880, neon: 0 },
  { name: 'wall turning', at: 21500, kick: 21440, neon: 1 },
  { name: 'logo flash', at: 31000, kick: 30900, neon: 0 },
  { name: 'main scene', at: 48200, kick: 48100, neon: 2 },
  { name: 'exit screen', at: 45000, kick: 44960, neon: 2, quit: 44000 },
];

function nativeFrame(moment, folder) {
  const out = join(folder, `${moment.at}.png`);
  const args = ['--at', String(moment.at), '--kick', String(moment.kick ?? 0), '--neon', String(moment.neon ?? 0)];
  if (moment.quit !== undefined) args.push('--quit', String(moment.quit));
  // Its diagnostics go to standard error; they matter only when it fails, and then they are thrown.
  execFileSync(demoCapture, [...args, '--out', out], { stdio: ['ignore', 'ignore', 'pipe'] });
  return readFileSync(out).toString('base64');
}

function address(url, moment) {
  let query = `?at=${moment.at}&kick=${moment.kick ?? 0}&neon=${moment.neon ?? 0}`;
  if (moment.quit !== undefined) query += `&quit=${moment.quit}`;
  return url + query;
}

// Runs in the page: decodes the native PNG exactly and counts the web frame's pixels that have no
// close native pixel nearby.
async function countOutliers({ png, searchRadius, channelTolerance }) {
  const blob = await (await fetch('data:image/png;base64,' + png)).blob();
  const image = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = new OffscreenCanvas(image.width, image.height);
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const native = context.getImageData(0, 0, image.width, image.height).data;
  const { width, height, pixels } = window.composedFrame;
  if (width !== image.width || height !== image.height) return { sizeMismatch: `${width}x${height}` };
  let outliers = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const web = ((height - 1 - y) * width + x) * 4;  // GL rows run bottom up
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        let best = 255;
        for (let dy = -searchRadius; dy <= searchRadius; ++dy) {
          const ny = y + dy;
          if (ny < 0 || ny >= height) continue;
          for (let dx = -searchRadius; dx <= searchRadius; ++dx) {
            const nx = x + dx;
            if (nx < 0 || nx >= width) continue;
            best = Math.min(best, Math.abs(pixels[web + c] - native[(ny * width + nx) * 4 + c]));
          }
        }
        worst = Math.max(worst, best);
      }
      if (worst > channelTolerance) ++outliers;
    }
  }
  return { outliers };
}

const folder = mkdtempSync(join(tmpdir(), 'web-frames-'));
const { url, close } = await pageUnderTest(where);
const { browser, page } = await openBrowser();
try {
  for (const moment of moments) {
    const png = nativeFrame(moment, folder);
    page.problems.length = 0;
    await page.goto(address(url, moment));
    await page.waitForFunction(() => document.documentElement.dataset.frame === 'composed', null, { timeout: 60000 });
    const result = await page.evaluate(countOutliers, { png, searchRadius, channelTolerance });
    if (result.sizeMismatch) {
      fail(`${moment.name}: the web frame is ${result.sizeMismatch}, not 640x480`);
      continue;
    }
    console.log(`${moment.name} (${moment.at} ms): ${result.outliers} pixels outside the tolerance`);
    check(result.outliers <= allowedOutliers,
          `${moment.name}: ${result.outliers} pixels differ from the native frame (at most ${allowedOutliers})`);
    check(page.problems.length === 0, `${moment.name}: the page reported ${page.problems.join(' | ')}`);
  }
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  close();
  rmSync(folder, { recursive: true, force: true });
}
