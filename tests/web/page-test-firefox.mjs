// The page in headless Firefox (Debian's firefox-esr, found on PATH), driven by puppeteer-core
// over WebDriver BiDi with real key events: the tests that need no change to what the server
// sends. Usage: FIGURES_DEMO_WEB=build-web node --test page-test-firefox.mjs
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';
import { pageInputTests } from './page-input-tests.mjs';
import { pageTests, serveSite, terminalFocused } from './page-test-support.mjs';

const origin = serveSite();
let browser;

before(async () => {
  const executablePath = execFileSync('sh', ['-c', 'command -v firefox-esr']).toString().trim();
  browser = await puppeteer.launch({ browser: 'firefox', executablePath, headless: true,
                                    extraPrefsFirefox: { 'dom.events.testing.asyncClipboard': true } });
});
after(() => browser?.close());

async function open() {
  const page = await browser.newPage();
  await page.goto(`${origin()}/`);
  await terminalFocused(page);
  return page;
}

// WebDriver has no Caps Lock key to press: Chromium's test presses it.
pageTests(open, { lone: ['Shift', 'Control', 'Alt'] });
pageInputTests(open, 'firefox');
