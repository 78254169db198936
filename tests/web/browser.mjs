// Shared by the browser tests: the web build either served by scripts/serve-web as plain files
// (no special headers) or opened as the one file from disk, Debian's Chromium driven headless, and a
// record of everything the page reports as going wrong.
import { spawn } from 'node:child_process';
import { pathToFileURL } from 'node:url';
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
// errors, uncaught exceptions and WebGL errors collected in page.problems.
export async function openBrowser(contextOptions = {}) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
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
