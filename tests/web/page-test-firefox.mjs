// The page in headless Firefox (Debian's firefox-esr, found on PATH), driven by puppeteer-core
// over WebDriver BiDi with real key events: the tests that need no change to what the server
// sends. Usage: FIGURES_DEMO_WEB=build-web FIGURES_DEMO_SOURCE=. node --test page-test-firefox.mjs
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { pageInputTests } from './page-input-tests.mjs';
import { pageLessonTests } from './page-lesson-tests.mjs';
import { pageTwinTests } from './page-twin-tests.mjs';
import {
  expectScreen,
  keepTerminal,
  pageTests,
  serveSite,
  session,
  site,
  terminalFocused,
  typeLines,
} from './page-test-support.mjs';

const origin = serveSite();
let browser;

before(async () => {
  const executablePath = execFileSync('sh', ['-c', 'command -v firefox-esr']).toString().trim();
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath,
    headless: true,
    extraPrefsFirefox: { 'dom.events.testing.asyncClipboard': true },
  });
});
after(() => browser?.close());

async function open({ url = `${origin()}/`, viewport } = {}) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(keepTerminal);
  if (viewport) {
    await page.setViewport(viewport);
  }
  await page.goto(url);
  await terminalFocused(page);
  return page;
}

// WebDriver has no Caps Lock key to press: Chromium's test presses it.
pageTests(open, { lone: ['Shift', 'Control', 'Alt'] });

test('index.html opened from the disk runs the session', async () => {
  const page = await open({ url: pathToFileURL(`${site}/index.html`).href });
  await typeLines(page, '2.5', '4');
  await expectScreen(page, session);
  await page.close();
});

pageInputTests(open, 'firefox');
pageLessonTests(open, 'firefox');
pageTwinTests(open);
