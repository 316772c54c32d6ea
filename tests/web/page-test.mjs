// The page in headless Chromium (Debian's chromium, found on PATH), driven by playwright-core
// with real key events. Usage: FIGURES_DEMO_WEB=build-web [FIGURES_DEMO_SHOT=file.png]
// node --test page-test.mjs
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium, devices } from 'playwright-core';
import { pageInputTests } from './page-input-tests.mjs';
import { pageLessonTests } from './page-lesson-tests.mjs';
import { pageTwinTests } from './page-twin-tests.mjs';
import {
  accessibilityViolations, ended, expectScreen, expectStatus, focused, layoutFaults, pageTests,
  pause, screen, serveSite, session, site, terminalFocused, typeLines,
} from './page-test-support.mjs';

const origin = serveSite();
let browser;

before(async () => {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  browser = await chromium.launch({ executablePath });
});
after(() => browser?.close());

// A page whose terminal has the keyboard; with `hold`, the module's download waits for it to
// settle; with `module`, the page gets that module in place of the program's, and may have ended
// its run before the terminal is found focused.
async function open({ url = `${origin()}/`, viewport, hold, module, touch } = {}) {
  const page = await browser.newPage({ viewport, hasTouch: touch });
  if (hold || module) {
    await page.route('**/figures-demo-traced.wasm', async (route) => {
      await hold;
      await route.fulfill(module ? { body: await readFile(module), contentType: 'application/wasm' }
                                 : { response: await route.fetch() });
    });
  }
  await page.goto(url);
  if (!module) {
    await terminalFocused(page);
  }
  return page;
}

pageTests(open);
pageInputTests(open, 'chromium');
pageLessonTests(open, 'chromium', { shot: process.env.FIGURES_DEMO_SHOT });
pageTwinTests(open);

test('keys typed while the module loads are kept, in order, for the reads and the key wait', async () => {
  let release;
  const page = await open({ hold: new Promise((resolve) => (release = resolve)) });
  await typeLines(page, '2.5', '4');
  await page.keyboard.press('KeyX'); // after the height's Enter: it ends the wait at once
  release();
  await expectStatus(page, ended(0));
  assert.deepEqual(await screen(page), session);
  await page.close();
});

test('the program without memory ends with the message on the screen and status 3', async () => {
  const page = await open({ module: `${site}/figures-demo-without-memory.wasm` });
  await expectStatus(page, ended(3));
  await expectScreen(page, ['', 'Abnormal program termination']);
  await page.close();
});

test('before xterm.js and the module arrive, both asked for at once, the page shows its text, axe finds nothing, the keys are kept; nothing moves',
     async () => {
  const page = await browser.newPage({ viewport: { width: 412, height: 915 } }); // the source below
  const asked = [];
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route(/\/(xterm\.js|figures-demo-traced\.wasm)$/, async (route) => {
    asked.push(new URL(route.request().url()).pathname);
    await held;
    await route.fulfill({ response: await route.fetch() });
  });
  await page.goto(`${origin()}/`, { waitUntil: 'commit' }); // the page's load waits for xterm.js
  while (asked.length < 2) {
    await pause(20); // the test's time limit ends a page that asks for only one
  }
  assert.deepEqual(asked.sort(), ['/figures-demo-traced.wasm', '/xterm.js']);
  assert.deepEqual(await page.evaluate(() => [document.querySelector('h1').checkVisibility(),
                                              document.getElementById('loading').checkVisibility()]),
                   [true, true]);
  assert.deepEqual(await accessibilityViolations(page), [], 'while the page loads');
  await typeLines(page, '2.5', '4');
  await page.keyboard.press('KeyX');
  release();
  await expectStatus(page, ended(0));
  assert.deepEqual(await screen(page), session);
  // Every shift counts, also those right after a key, which the browser's own measure leaves out.
  const shift = await page.evaluate(() => new Promise((resolve) => {
    let sum = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((entry) => (sum += entry.value)))
      .observe({ type: 'layout-shift', buffered: true });
    setTimeout(() => resolve(sum), 200);
  }));
  assert.ok(shift < 0.1, `layout shift ${shift}`);
  await page.close();
});

test('on a 400 kbit/s link with 400 ms latency every key typed from the first paint on reaches the program',
     async () => {
  const page = await browser.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8,
  });
  await page.goto(`${origin()}/`, { waitUntil: 'commit' });
  await page.waitForSelector('h1'); // painted: what comes before reaches no page
  const radius = `2.5${'0'.repeat(40)}`;
  for (const key of [...radius, 'Enter', '4', 'Enter', 'q']) {
    await page.keyboard.press(key);
    await pause(250);
  }
  await expectStatus(page, ended(0));
  assert.deepEqual(await screen(page),
                   session.map((line, i) => (i === 2 ? `Введите радиус  ${radius}` : line)));
  await page.close();
});

test('on a phone the terminal shows all 80 columns, a tap gives it the keyboard, and the page says so',
     async () => {
  for (const [name, device] of [['Pixel 7', devices['Pixel 7']], ['iPhone 13', devices['iPhone 13']],
                                ['Pixel 7 at 360 px', { ...devices['Pixel 7'], viewport: { width: 360, height: 780 } }]]) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    await page.goto(`${origin()}/`);
    await terminalFocused(page);
    assert.deepEqual(await layoutFaults(page), [], name);
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#terminal');
    assert.equal(await focused(page), 'terminal', name);
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session, name);
    assert.match(await page.textContent('main'), /On a touch screen, tap the terminal/);
    await context.close();
  }
});

test('index.html opened from the disk, where it cannot run, says so and points to the one file',
     async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(`${site}/index.html`).href);
  await page.waitForSelector('#cannot-run', { state: 'visible' });
  assert.equal(await page.getAttribute('#cannot-run a', 'href'), 'figures-demo.html');
  assert.equal(await page.isVisible('#loading'), false);
  await page.close();
});
