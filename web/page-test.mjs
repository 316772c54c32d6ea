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
  const rows = await page.locator(`${tree} [role=listitem]`).allTextContents();
  const lines = rows.map((row) => row.replace(/[\s\u00a0]+$/, ''));
  while (lines.length > 0 && lines.at(-1) === '') {
    lines.pop();
  }
  return lines;
}

// Waits until the screen shows `lines`, and fails with what it shows otherwise.
async function expectScreen(page, lines, message) {
  const deadline = Date.now() + 10000;
  let shown;
  while (Date.now() < deadline) {
    shown = await screen(page);
    if (JSON.stringify(shown) === JSON.stringify(lines)) {
      return;
    }
    await page.waitForTimeout(50);
  }
  assert.deepEqual(shown, lines, message);
}

// The screen shows `lines` once the terminal has shown all that was written before: its text for
// screen readers follows the screen at most once a second.
async function expectSettledScreen(page, lines, message) {
  await page.waitForTimeout(1500);
  await expectScreen(page, lines, message);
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
  await expectSettledScreen(page, session); // the key is not echoed
  await page.close();
});

// The session typed, the run waiting for its key.
async function untilKeyWait(page) {
  await typeLines(page, '2.5', '4');
  await expectScreen(page, session);
}

// The status line stays empty: the run still waits. A run that ended shows its status within
// milliseconds; this gives it far longer.
async function expectStillWaiting(page) {
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#status').innerText(), '');
}

test('Backspace and Esc edit the line before Enter hands it over', async () => {
  const page = await openPage();
  await page.keyboard.type('2.7');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await page.keyboard.type('99');
  await page.keyboard.press('Escape');
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await expectScreen(page, session);
  await page.close();
});

test('keys typed while the module loads are kept, in order, for the reads and the key wait', async () => {
  let release;
  const page = await openPage({ hold: new Promise((resolve) => (release = resolve)) });
  await typeLines(page, '2.5', '4');
  await page.keyboard.press('KeyX'); // after the height's Enter: it ends the wait at once
  release();
  await expectStatus(page, ended(0));
  await expectSettledScreen(page, session);
  await page.close();
});

test('text after the second number on its line stays in the stream and does not end the wait', async () => {
  const page = await openPage();
  await typeLines(page, '2.5 4 7');
  await expectScreen(page, [
    '',
    'Конус u',
    'Введите радиус  2.5 4 7',
    '',
    '        высоту',
    '        Площадь основания 19.635',
    ...session.slice(7),
  ]);
  await expectStillWaiting(page);
  await page.close();
});

test('Shift, Ctrl, Alt and Caps Lock alone leave the run waiting; a letter, F1, Up or Ctrl+C end it', async () => {
  const page = await openPage();
  for (const key of ['KeyA', 'F1', 'ArrowUp', 'Control+KeyC']) {
    await untilKeyWait(page);
    for (const modifier of ['Shift', 'Control', 'Alt', 'CapsLock']) {
      await page.keyboard.press(modifier);
    }
    await expectStillWaiting(page);
    await page.keyboard.press(key);
    await expectStatus(page, ended(0));
    await expectSettledScreen(page, session, key); // the key is not echoed
    await page.getByRole('button', { name: 'Run again' }).click();
    await expectScreen(page, ['', 'Конус u', 'Введите радиус']); // a fresh run
    assert.equal(await page.locator('#status').innerText(), '');
  }
  await page.close();
});

test('Ctrl+Z and Enter end the input as on the console', async () => {
  const page = await openPage();
  await page.keyboard.press('Control+KeyZ');
  await page.keyboard.press('Enter');
  await expectScreen(page, [
    '',
    'Конус u',
    'Введите радиус  ^Z',
    '',
    '        высоту',
    '        Площадь основания 0',
    '        Объем             0',
    'Рассмотрим u как указатель на цилиндр',
    'Цилиндр u',
    '        Площадь основания 0',
    '        Объем             0',
    ' Для выхода - нажмите клавишу',
  ]);
  await page.close();
});

test('Ctrl+C while a number is typed ends the run, as the console does', async () => {
  const page = await openPage();
  await page.keyboard.type('2');
  await page.keyboard.press('Control+KeyC');
  await expectStatus(page, 'The program was ended by Ctrl+C');
  await expectScreen(page, ['', 'Конус u', 'Введите радиус  2^C']);
  await page.close();
});

test('the program without memory ends with the message on the screen and status 3', async () => {
  const page = await openPage({ module: `${site}/figures-demo-without-memory.wasm` });
  await expectStatus(page, ended(3));
  await expectScreen(page, ['', 'Abnormal program termination']);
  await page.close();
});
