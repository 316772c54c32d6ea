// The page in headless Chromium, served by a plain static server, typed on with real key events.
// The terminal's text is read where a screen reader reads it. Usage: node --test page-test.mjs
// with FIGURES_DEMO_WEB the build folder (build-web) and, for the screenshot, FIGURES_DEMO_SHOT.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const site = process.env.FIGURES_DEMO_WEB;
const tree = '.xterm-accessibility-tree';

// The screen of the run with radius 2.5 and height 4, as the console shows it: tabs stop every
// eight columns, and each typed number stands right after its prompt.
const session = [
  '',
  'Конус u',
  'Введите радиус  2.5',
  '',
  '        высоту  4',
  '',
  '        Площадь основания 19.635',
  '        Объем             26.1799',
  'Рассмотрим u как указатель на цилиндр',
  'Цилиндр u',
  '        Площадь основания 19.635',
  '        Объем             78.5398',
  ' Для выхода - нажмите клавишу',
];
const ended = (status) => `The program ended with status ${status}`;

let server;
let origin;
let browser;

before(async () => {
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', site],
                 { stdio: ['ignore', 'pipe', 'ignore'] });
  const [line] = await once(server.stdout, 'data');
  origin = `http://127.0.0.1:${/port (\d+)/.exec(line.toString())[1]}`;
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  browser = await chromium.launch({ executablePath });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// The screen's lines without the blanks at their ends and without the empty rows below the text.
async function screen(page) {
  const rows = await page.locator(`${tree} > div`).allInnerTexts();
  const lines = rows.map((row) => row.replace(/[\s\u00a0]+$/, ''));
  while (lines.length > 0 && lines.at(-1) === '') {
    lines.pop();
  }
  return lines;
}

// Waits until the screen shows `lines`, and fails with what it shows otherwise.
async function expectScreen(page, lines) {
  const deadline = Date.now() + 10000;
  let shown;
  while (Date.now() < deadline) {
    shown = await screen(page);
    if (JSON.stringify(shown) === JSON.stringify(lines)) {
      return;
    }
    await page.waitForTimeout(50);
  }
  assert.deepEqual(shown, lines);
}

async function expectStatus(page, text) {
  await page.locator('#status').filter({ hasText: text }).waitFor({ timeout: 10000 });
}

// A page whose terminal has the keyboard; with `hold`, the module's download waits for it.
async function openPage({ hold, module } = {}) {
  const page = await browser.newPage();
  if (hold || module) {
    await page.route('**/figures-demo.wasm', async (route) => {
      await hold;
      await route.fulfill(module ? { body: await readFile(module), contentType: 'application/wasm' }
                                 : { response: await route.fetch() });
    });
  }
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.activeElement?.classList.contains('xterm-helper-textarea'));
  return page;
}

async function typeLines(page, ...lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}

test('typing 2.5, Enter, 4, Enter gives the session, and a letter ends the wait', async () => {
  const page = await openPage();
  await expectScreen(page, ['', 'Конус u', 'Введите радиус']); // the prompt waits for the radius
  await typeLines(page, '2.5', '4');
  await expectScreen(page, session);
  if (process.env.FIGURES_DEMO_SHOT) {
    await page.screenshot({ path: process.env.FIGURES_DEMO_SHOT });
  }
  assert.equal(await page.locator('#status').innerText(), '');
  await page.keyboard.press('KeyQ');
  await expectStatus(page, ended(0));
  assert.deepEqual(await screen(page), session); // the key is not echoed
  await page.close();
});
