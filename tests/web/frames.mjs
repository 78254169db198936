// The web frame against the native one: demo-capture renders a moment of the show natively, the
// page's test hook (?at=MS&kick=MS&neon=N[&quit=MS]) composes the same moment through the program's
// own start-up, and the two must match within the tolerance (stated in frame_test.mjs).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

export const searchRadius = 2;
export const channelTolerance = 26;
export const allowedOutliers = 3072;

export function nativeFrame(demoCapture, moment, folder) {
  const out = join(folder, `${moment.at}.png`);
  const args = ['--at', String(moment.at), '--kick', String(moment.kick ?? 0), '--neon', String(moment.neon ?? 0)];
  if (moment.quit !== undefined) args.push('--quit', String(moment.quit));
  // Its diagnostics go to standard error; they matter only when it fails, and then they are thrown.
  execFileSync(demoCapture, [...args, '--out', out], { stdio: ['ignore', 'ignore', 'pipe'] });
  return readFileSync(out).toString('base64');
}

export function address(url, moment) {
  let query = `?at=${moment.at}&kick=${moment.kick ?? 0}&neon=${moment.neon ?? 0}`;
  if (moment.quit !== undefined) query += `&quit=${moment.quit}`;
  return url + query;
}

// Runs in the page: decodes the native PNG exactly and counts the web frame's pixels that have no
// close native pixel nearby.
export async function countOutliers({ png, searchRadius, channelTolerance }) {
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


// Runs in the page: the fractions of a screenshot (PNG, base64) that are near black and that are
// the exit screen's red.
export async function colourShares(png) {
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
}
