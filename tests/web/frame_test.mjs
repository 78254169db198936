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
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { check, fail, openBrowser, pageUnderTest } from './browser.mjs';
import { address, allowedOutliers, channelTolerance, countOutliers, nativeFrame, searchRadius } from './frames.mjs';

const [demoCapture, ...where] = process.argv.slice(2);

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

const folder = mkdtempSync(join(tmpdir(), 'web-frames-'));
const { url, close } = await pageUnderTest(where);
const { browser, page } = await openBrowser();
try {
  for (const moment of moments) {
    const png = nativeFrame(demoCapture, moment, folder);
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
