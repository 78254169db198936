// The flashing-lights warning beside the start question and the calm show chosen there: off for a
// new visit, kept across a reload of the same visit, and handed to the program when it starts.
//
//   node calm_test.mjs site SERVE_WEB SITE_FOLDER
import { check, fail, newPage, openBrowser, pageUnderTest } from './browser.mjs';

// Opens the page, checks the question's warning, and answers No with the calm choice as given.
async function startWith(page, url, { reload, tick, expectTicked }) {
  if (reload) {
    await page.reload();
  } else {
    await page.goto(url);
  }
  await page.locator('#start').waitFor({ state: 'visible', timeout: 60000 });
  const warning = await page.locator('#flash-warning').textContent();
  check(await page.locator('#flash-warning').isVisible() && /0:13 to 0:21/.test(warning),
        `the question warns of the stretch that flashes (${warning.trim()})`);
  const ticked = await page.locator('#calm').isChecked();
  check(ticked === expectTicked, `the calm choice is ${expectTicked ? '' : 'not '}ticked (${ticked})`);
  if (tick) await page.locator('#calm').check();
  return ticked || tick;
}

async function answerNo(page) {
  await page.locator('#no').click();
  await page.waitForFunction(() => Module.calledRun && Module._webShowMs() > 0, null, { timeout: 30000 });
  return page.evaluate(() => Module._webCalmShow());
}

const { url, close } = await pageUnderTest(process.argv.slice(2));
const { browser, page } = await openBrowser();
try {
  await startWith(page, url, { reload: false, tick: true, expectTicked: false });
  // Ticking alone starts nothing; the reload keeps the choice for the visit.
  await startWith(page, url, { reload: true, tick: false, expectTicked: true });
  check((await answerNo(page)) === 1, 'the program runs the calm show');
  // Another tab is another visit: the faithful show unless asked again.
  const other = await newPage(page.context());
  await startWith(other, url, { reload: false, tick: false, expectTicked: false });
  check((await answerNo(other)) === 0, 'the program runs the faithful show');
  for (const p of [page, other]) check(p.problems.length === 0, `the page reported ${p.problems.join(' | ')}`);
  console.log('the calm choice is kept for the visit and reaches the program');
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  close();
}
