// The page tests that every browser runs, over what both drivers (playwright-core for Chromium,
// puppeteer-core for Firefox) offer alike: page.evaluate, page.waitForFunction, page.keyboard,
// page.click and page.goto. The terminal's text is read from its buffer.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

// The screen of the run with radius 2.5 and height 4, as the console shows it: tabs stop every
// eight columns, and each typed number stands right after its prompt.
export const session = [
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
export const ended = (status) => `The program ended with status ${status}`;
const waiting_for_radius = ['', 'Конус u', 'Введите радиус'];

export const site = process.env.FIGURES_DEMO_WEB; // the build folder, served as it is

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A plain static server for the build folder, as the README serves it; its address.
export function serveSite() {
  let server;
  let origin;
  before(async () => {
    server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', site],
                   { stdio: ['ignore', 'pipe', 'ignore'] });
    const [line] = await once(server.stdout, 'data');
    origin = `http://127.0.0.1:${/port (\d+)/.exec(line.toString())[1]}`;
  });
  after(() => server?.kill());
  return () => origin;
}

// Asks the page for `probe(argument)` every 50 ms until `done` holds for its answer, for at most
// 10 seconds; the last answer.
async function poll(page, probe, done, argument) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const answer = await page.evaluate(probe, argument);
    if (done(answer) || Date.now() > deadline) {
      return answer;
    }
    await pause(50);
  }
}

// The terminal's lines, from its buffer once everything written to it is shown, without the blanks
// at their ends and without the empty lines below the text.
const terminalLines = () => new Promise((resolve) => window.terminal.write('', () => {
  const buffer = window.terminal.buffer.active;
  const lines = Array.from({ length: buffer.length },
                           (_, y) => buffer.getLine(y).translateToString().trimEnd());
  while (lines.length > 0 && lines.at(-1) === '') {
    lines.pop();
  }
  resolve(lines);
}));

export const screen = (page) => page.evaluate(terminalLines);

// Waits until the browser has painted what the page shows now: the terminal draws at the next frame.
export const painted = (page) => page.evaluate(
  () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// Waits until the screen shows `lines`, and fails with what it shows otherwise.
export async function expectScreen(page, lines, message) {
  const same = (shown) => JSON.stringify(shown) === JSON.stringify(lines);
  assert.deepEqual(await poll(page, terminalLines, same), lines, message);
}

const statusText = (page) => page.evaluate(() => document.getElementById('status').textContent);

// Waits until the page's `condition` holds; whether it does.
const until = (page, condition, argument) => poll(page, condition, Boolean, argument);

export async function expectStatus(page, text) {
  await until(page, () => document.getElementById('status').textContent !== '');
  assert.equal(await statusText(page), text);
}

// The status line stays empty: the run still waits. A run that ended shows its status within
// milliseconds; this gives it far longer.
async function expectStillWaiting(page) {
  await pause(300);
  assert.equal(await statusText(page), '');
}

// Waits until the terminal has the keyboard.
export async function terminalFocused(page) {
  assert.ok(await until(page,
    () => document.activeElement?.classList.contains('xterm-helper-textarea') ?? false));
}

// A key, held down with `modifier` if one is given.
export async function press(page, key, modifier) {
  if (modifier) {
    await page.keyboard.down(modifier);
  }
  await page.keyboard.press(key);
  if (modifier) {
    await page.keyboard.up(modifier);
  }
}

export async function typeLines(page, ...lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}

// The tests of the page in one browser: `open` gives a page whose terminal has the keyboard,
// `shot` is where the first test puts its screenshot, if anywhere, and `lone` the keys that the
// driver can press which must not end the wait.
export function pageTests(open, { shot, lone = ['Shift', 'Control', 'Alt', 'CapsLock'] } = {}) {
  test('typing 2.5, Enter, 4, Enter gives the session, and a letter ends the wait', async () => {
    const page = await open();
    await expectScreen(page, waiting_for_radius);
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    if (shot) {
      await painted(page);
      await page.screenshot({ path: shot });
    }
    assert.equal(await statusText(page), '');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    assert.deepEqual(await screen(page), session); // the key is not echoed
    await page.close();
  });

  test('Backspace and Esc edit the line before Enter hands it over', async () => {
    const page = await open();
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

  test('text after the second number on its line stays in the stream and does not end the wait',
       async () => {
    const page = await open();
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

  test('Shift, Ctrl, Alt and Caps Lock alone leave the run waiting; a letter, F1, Up or Ctrl+C end it',
       async () => {
    const page = await open();
    for (const [key, modifier] of [['KeyA'], ['F1'], ['ArrowUp'], ['KeyC', 'Control']]) {
      const name = modifier ? `${modifier}+${key}` : key;
      await typeLines(page, '2.5', '4');
      await expectScreen(page, session, name);
      for (const alone of lone) {
        await page.keyboard.press(alone);
      }
      await expectStillWaiting(page);
      await press(page, key, modifier);
      await expectStatus(page, ended(0));
      assert.deepEqual(await screen(page), session, name); // the key is not echoed
      await page.click('#again');
      await expectScreen(page, waiting_for_radius, name); // a fresh run
      assert.equal(await statusText(page), '');
    }
    await page.close();
  });

  test('Ctrl+Z and Enter end the input as on the console', async () => {
    const page = await open();
    await press(page, 'KeyZ', 'Control');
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
    const page = await open();
    await page.keyboard.type('2');
    await press(page, 'KeyC', 'Control');
    await expectStatus(page, 'The program was ended by Ctrl+C');
    await expectScreen(page, ['', 'Конус u', 'Введите радиус  2^C']);
    await page.close();
  });
}
