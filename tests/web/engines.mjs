// Firefox ESR and WebKitGTK's MiniBrowser behind one small set of page operations, so that one test
// plays the page through both: Firefox driven over WebDriver BiDi (puppeteer-core), WebKit through
// WebKitWebDriver's plain WebDriver over HTTP on the loopback address.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import puppeteer from 'puppeteer-core';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Every engine page below offers: goto(url), evaluate(fn, arg) (runs fn(arg) in the page, fn may be
// async, and resolves to its result), press(key), click(selector), tap(selector) (null where the
// driver has no touch input), screenshot(selector) (PNG, base64), setWindow(width, height), close(),
// and, as the Chromium tests' pages do, waitForFunction(fn, arg, { timeout }) and waitForTimeout(ms).

// Resolves when fn(arg) in the page comes out true; throws after timeoutMs.
export async function waitFor(page, fn, arg, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(fn, arg).catch(() => false);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

async function openFirefox(env) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, env,
    protocolTimeout: 120000,
  });
  const page = await browser.newPage();
  page.setDefaultTimeout(120000);
  await page.setViewport({ width: 640, height: 480 });
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.on('pageerror', (error) => problems.push('uncaught: ' + error.message));
  return {
    name: 'firefox',
    problems,
    goto: (url) => page.goto(url, { waitUntil: 'load' }),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    tap: (selector) => page.tap(selector),
    screenshot: async (selector) => (await (await page.$(selector)).screenshot({ encoding: 'base64' })),
    setWindow: (width, height) => page.setViewport({ width, height }),
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const webdriverKeys = { Enter: '\uE007', Escape: '\uE00C' };

async function openWebKit(env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', ['--host=local', `--port=${port}`], { env, stdio: 'ignore' });
  const driverEnded = new Promise((resolve) => driver.once('exit', resolve));
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
      signal: AbortSignal.timeout(180000),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(reply.value).slice(0, 300)}`);
    return reply.value;
  }
  for (let tries = 0; ; ++tries) {
    try {
      await call('GET', '/status');
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser',
      // Without its toolbar (full-screen), whose width would keep the window from a phone's size;
      // the window is still sized as asked.
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', '--full-screen'] },
    } },
  });
  const at = `/session/${session.sessionId}`;
  await call('POST', at + '/timeouts', { script: 170000, pageLoad: 120000 });
  const element = async (selector) => Object.values(await call('POST', at + '/element', { using: 'css selector', value: selector }))[0];
  // Errors in the page are caught by a listener put in after each load (WebDriver has no console).
  const problems = [];
  const page = {
    name: 'webkit',
    problems,
    async goto(url) {
      await call('POST', at + '/url', { url });
      await call('POST', at + '/execute/sync', { script: `
        window.pageProblems = [];
        window.addEventListener('error', (event) => window.pageProblems.push('uncaught: ' + event.message));
        const error = console.error.bind(console);
        console.error = (...words) => { window.pageProblems.push(words.join(' ')); error(...words); };`, args: [] });
    },
    async evaluate(fn, arg) {
      const reply = await call('POST', at + '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
                 Promise.resolve().then(() => (${fn})(arguments[0])).then(
                   (value) => done({ value: value === undefined ? null : value, problems: window.pageProblems || [] }),
                   (error) => done({ error: String(error && error.stack || error) }));`,
        args: [arg === undefined ? null : arg],
      });
      if (reply.error) throw new Error(reply.error);
      problems.splice(0, problems.length, ...reply.problems);
      return reply.value;
    },
    async press(key) {
      const value = webdriverKeys[key] || key;
      await call('POST', at + '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
        { type: 'keyDown', value }, { type: 'keyUp', value }] }] });
      await call('DELETE', at + '/actions');
    },
    async click(selector) { await call('POST', `${at}/element/${await element(selector)}/click`, {}); },
    tap: null,
    async screenshot(selector) { return call('GET', `${at}/element/${await element(selector)}/screenshot`); },
    async setWindow(width, height) { await call('POST', at + '/window/rect', { width, height }); },
    async close() {
      await call('DELETE', at).catch(() => {});
      driver.kill();
      await driverEnded;
    },
  };
  return page;
}

// name: firefox or webkit; env: the environment the browser plays sound in.
export async function openEngine(name, env) {
  const opened = { firefox: openFirefox, webkit: openWebKit }[name];
  if (!opened) throw new Error('engines: firefox or webkit');
  const page = await opened(env);
  page.waitForFunction = (fn, arg, { timeout }) => waitFor(page, fn, arg, timeout, String(fn));
  page.waitForTimeout = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  return page;
}
