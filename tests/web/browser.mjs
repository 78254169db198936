// Shared by the browser tests: the web build either served by scripts/serve-web as plain files
// (no special headers) or opened as the one file from disk, Debian's Chromium driven headless, and a
// record of everything the page reports as going wrong.
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

// Software WebGL (SwiftShader through ANGLE); the rest keeps Chromium off the network.
const chromiumArgs = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--no-sandbox',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
];

export function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
}

export function check(condition, message) {
  if (!condition) fail(message);
  return condition;
}

// Serves the site folder; resolves to the server and its address.
export function serve(serveScript, site) {
  const server = spawn(serveScript, ['--port', '0', site], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error('serve-web ended with ' + code)));
    server.stdout.once('data', (line) => resolve({ server, url: line.toString().trim() }));
  });
}

// The site folder served as plain files from this process, with one file's answer held back until
// release() is called: the page can then be seen while its program downloads, in any browser
// (only Chromium's driver can hold back a request itself). Resolves to { url, release(), close() }.
export function serveHeldBack(folder, heldName) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const server = createServer(async (request, response) => {
    const name = new URL(request.url, 'http://host').pathname.slice(1) || 'index.html';
    if (!/^[\w.-]+$/.test(name)) {
      response.writeHead(404).end();
      return;
    }
    let body;
    try {
      body = readFileSync(join(folder, name));
    } catch {
      response.writeHead(404).end();
      return;
    }
    if (name === heldName) await released;
    response.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream' }).end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      release,
      close() {
        release();
        server.close();
      },
    }));
  });
}

// The page under test from the command line's words: "site SERVE_WEB FOLDER" serves the folder,
// "file PAGE.html" opens the single file from disk. Resolves to the page's address (a query may be
// appended), the way it is reached (and the site's folder), and close() to end a server.
export async function pageUnderTest([way, ...rest]) {
  if (way === 'site' && rest.length === 2) {
    const { server, url } = await serve(rest[0], rest[1]);
    return { way, url, folder: rest[1], close: () => server.kill() };
  }
  if (way === 'file' && rest.length === 1) return { way, url: pathToFileURL(rest[0]).href, close() {} };
  throw new Error('the page under test: site SERVE_WEB FOLDER, or file PAGE.html');
}

// A page of its own browser at 640x480 (more context options may be given), with its console
// errors, uncaught exceptions and WebGL errors collected in page.problems. Given a sound server's
// environment, the browser plays through it; without one it is muted.
export async function openBrowser(contextOptions = {}, soundEnv = null) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium', args: chromiumArgs,
    ...(soundEnv && { env: soundEnv, ignoreDefaultArgs: ['--mute-audio'] }),
  });
  const context = await browser.newContext({ viewport: { width: 640, height: 480 }, ...contextOptions });
  const page = await newPage(context);
  return { browser, page };
}

// A further page in the same browser context, its problems collected as above.
export async function newPage(context) {
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error' || /WebGL: INVALID|GL_INVALID/.test(text)) page.problems.push(text);
  });
  page.on('pageerror', (error) => page.problems.push('uncaught: ' + error.message));
  return page;
}

// The page under test with a script of the test's run before the page's own (where a browser's
// driver cannot add one itself): a copy of the one file, or of the site's folder served as the site
// is. Resolves to { url, close() }.
export async function pageWithScript({ way, url, folder }, serveScript, script) {
  const copy = mkdtempSync(join(tmpdir(), 'web-page-'));
  const insert = (html) => html.replace('<head>', `<head><script>${script}</script>`);
  if (way === 'file') {
    const page = join(copy, 'page.html');
    writeFileSync(page, insert(readFileSync(fileURLToPath(url), 'utf8')));
    return { url: pathToFileURL(page).href, close: () => rmSync(copy, { recursive: true, force: true }) };
  }
  cpSync(folder, copy, { recursive: true });
  writeFileSync(join(copy, 'index.html'), insert(readFileSync(join(folder, 'index.html'), 'utf8')));
  const { server, url: served } = await serve(serveScript, copy);
  return { url: served, close: () => { server.kill(); rmSync(copy, { recursive: true, force: true }); } };
}

// Runs in the page: how the picture and the answer buttons are laid out in the window (CSS pixels).
export function pageLayout() {
  const canvas = document.getElementById('screen').getBoundingClientRect();
  const buttons = [...document.querySelectorAll('#start button')].map((button) => button.getBoundingClientRect().height);
  return {
    window: { width: window.innerWidth, height: window.innerHeight },
    canvas: { left: canvas.left, top: canvas.top, width: canvas.width, height: canvas.height },
    buttons,
    rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
  };
}

// Checks a layout from pageLayout: the picture as large as the window allows at 4:3, centred, its
// pixels sharp, and buttons a finger can hit.
export function checkLayout(layout, where) {
  const { window: w, canvas, buttons, rendering } = layout;
  const width = Math.min(w.width, (w.height * 4) / 3);
  check(Math.abs(canvas.width - width) <= 1 && Math.abs(canvas.height - (width * 3) / 4) <= 1,
        `${where}: the picture fills the ${w.width}x${w.height} window at 4:3 (${canvas.width}x${canvas.height})`);
  check(Math.abs(canvas.left - (w.width - canvas.width) / 2) <= 1 && Math.abs(canvas.top - (w.height - canvas.height) / 2) <= 1,
        `${where}: the picture is centred (${canvas.left}, ${canvas.top})`);
  check(rendering === 'pixelated', `${where}: the picture's pixels stay sharp (${rendering})`);
  check(buttons.length === 2 && buttons.every((height) => height >= 44),
        `${where}: both answer buttons are at least 44 pixels tall (${buttons.join(', ')})`);
}
