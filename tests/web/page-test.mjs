// The page in headless Chromium (Debian's chromium, found on PATH), driven by playwright-core
// with real key events. Usage: FIGURES_DEMO_WEB=build-web [FIGURES_DEMO_SHOT=file.png]
// node --test page-test.mjs
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { pageInputTests } from './page-input-tests.mjs';
import {
  ended, expectScreen, expectSettledScreen, expectStatus, pageTests, serveSite, session, site,
  terminalFocused, typeLines,
} from './page-test-support.mjs';

const origin = serveSite();
let browser;

before(async () => {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  browser = await chromium.launch({ executablePath });
});
after(() => browser?.close());

// A page whose terminal has the keyboard; with `hold`, the module's download waits for it to
// settle; with `module`, the page gets that module in place of the program's.
async function open({ hold, module } = {}) {
  const page = await browser.newPage();
  if (hold || module) {
    await page.route('**/figures-demo.wasm', async (route) => {
      await hold;
      await route.fulfill(module ? { body: await readFile(module), contentType: 'application/wasm' }
                                 : { response: await route.fetch() });
    });
  }
  await page.goto(`${origin()}/`);
  await terminalFocused(page);
  return page;
}

pageTests(open, { shot: process.env.FIGURES_DEMO_SHOT });
pageInputTests(open, 'chromium');

test('keys typed while the module loads are kept, in order, for the reads and the key wait', async () => {
  let release;
  const page = await open({ hold: new Promise((resolve) => (release = resolve)) });
  await typeLines(page, '2.5', '4');
  await page.keyboard.press('KeyX'); // after the height's Enter: it ends the wait at once
  release();
  await expectStatus(page, ended(0));
  await expectSettledScreen(page, session);
  await page.close();
});

test('the program without memory ends with the message on the screen and status 3', async () => {
  const page = await open({ module: `${site}/figures-demo-without-memory.wasm` });
  await expectStatus(page, ended(3));
  await expectScreen(page, ['', 'Abnormal program termination']);
  await page.close();
});
