// Shared by the browser tests: the web build served by scripts/serve-web, Debian's Chromium
// driven headless, and a record of everything the page reports as going wrong.
import { spawn } from 'node:child_process';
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

// A page of its own browser at 640x480, with its console errors, uncaught exceptions and WebGL
// errors collected in page.problems.
export async function openBrowser() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error' || /WebGL: INVALID|GL_INVALID/.test(text)) page.problems.push(text);
  });
  page.on('pageerror', (error) => page.problems.push('uncaught: ' + error.message));
  return { browser, page };
}
