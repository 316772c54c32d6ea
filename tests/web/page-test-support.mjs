// The page tests that every browser runs, over what both drivers (playwright-core for Chromium,
// puppeteer-core for Firefox) offer alike: page.evaluate, page.waitForFunction, page.keyboard,
// page.click and page.goto. The terminal's text is read from its buffer, which keepTerminal
// gives the tests.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import { copyFile, mkdtemp } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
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
const waitingForRadius = ['', 'Конус u', 'Введите радиус'];

// What a screen reader hears of that run: each line of the output once, blanks at its ends left
// out, and each prompt by itself as it shows.
export const announced = [
  'Конус u',
  'Введите радиус',
  'высоту',
  'Площадь основания 19.635',
  'Объем             26.1799',
  'Рассмотрим u как указатель на цилиндр',
  'Цилиндр u',
  'Площадь основания 19.635',
  'Объем             78.5398',
  'Для выхода - нажмите клавишу',
];

export const site = process.env.FIGURES_DEMO_WEB; // the build folder, served as it is
// The console's screen, as the page's scripts have it.
export const { columns, rows } = await import(pathToFileURL(join(site, 'console-screen.mjs')).href);

// The number of the one line of `file` (in the source folder `root`) that holds `text`.
export function lineOf(root, file, text) {
  const lines = readFileSync(join(root, file), 'utf8').split('\n');
  const found = lines.flatMap((line, i) => (line.includes(text) ? [i + 1] : []));
  assert.equal(found.length, 1, `one line of ${file} holds ${text}`);
  return found[0];
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A plain static server for the folder `root`, as the README serves the build folder: its address
// and its end.
export async function startServer(root) {
  const server = spawn(
    'python3',
    ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', root],
    { stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const [line] = await once(server.stdout, 'data');
  return {
    origin: `http://127.0.0.1:${/port (\d+)/.exec(line.toString())[1]}`,
    stop: () => server.kill(),
  };
}

// The build folder served for the tests of one file; its address.
export function serveSite() {
  let server;
  before(async () => (server = await startServer(site)));
  after(() => server?.stop());
  return () => server.origin;
}

// Run in the page before any of its scripts (an init script of the driver's): the page's terminal,
// the first made of the class that xterm.js defines on the window, kept as window.terminal for the
// tests. The page itself exposes nothing.
export function keepTerminal() {
  let Kept;
  Object.defineProperty(window, 'Terminal', {
    configurable: true,
    get: () => Kept,
    set(Terminal) {
      let made = false;
      Kept = class extends Terminal {
        constructor(...options) {
          super(...options);
          if (!made) {
            made = true;
            window.terminal = this; // over the window's own name for the element #terminal
          }
        }
      };
    },
  });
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

// The screen's lines (the rows below the scrollback), from the terminal's buffer once everything
// written to it is shown, without the blanks at their ends and without the empty lines below the
// text.
const terminalLines = () =>
  new Promise((resolve) =>
    window.terminal.write('', () => {
      const buffer = window.terminal.buffer.active;
      const lines = Array.from({ length: window.terminal.rows }, (_, y) =>
        buffer
          .getLine(buffer.baseY + y)
          .translateToString()
          .trimEnd(),
      );
      while (lines.length > 0 && lines.at(-1) === '') {
        lines.pop();
      }
      resolve(lines);
    }),
  );

export const screen = (page) => page.evaluate(terminalLines);

// Waits until the browser has painted what the page shows now: the terminal draws at the next frame.
export const painted = (page) =>
  page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );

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
  assert.ok(
    await until(
      page,
      () => document.activeElement?.classList.contains('xterm-helper-textarea') ?? false,
    ),
  );
}

// Which element has the keyboard: 'terminal', or the id or class of another element.
export const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return element?.closest('#terminal') ? 'terminal' : element?.id || element?.className || 'none';
  });

// The lines that the page's live region has announced so far, in order.
export const heard = (page) =>
  page.evaluate(() =>
    [...document.getElementById('transcript').children].map((line) => line.textContent),
  );

// What axe-core finds wrong with the page as it is now, one line per rule and element.
export async function accessibilityViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    await page.addScriptTag({
      path: createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
    });
  }
  return page.evaluate(async () =>
    (await window.axe.run()).violations.flatMap((violation) =>
      violation.nodes.map((node) => `${violation.id}: ${node.target}`),
    ),
  );
}

// What of the page's layout hides part of the terminal or of the source, or makes it hard to read:
// a page wider than the window, a terminal font below 12 px, fewer than all its columns at a font
// above it, another font than the page's copies of the terminal's text, a terminal outside its box
// or the window, a scroll bar over its last column, a source line that runs past its box.
export const layoutFaults = (page) =>
  page.evaluate((columns) => {
    const faults = [];
    const rect = (element) => element.getBoundingClientRect();
    const box = document.getElementById('terminal');
    const screen = box.querySelector('.xterm-screen');
    const viewport = box.querySelector('.xterm-viewport');
    if (document.documentElement.scrollWidth > window.innerWidth) {
      faults.push(
        `the page is ${document.documentElement.scrollWidth} px wide in ${window.innerWidth}`,
      );
    }
    const font = window.terminal.options.fontSize;
    if (font < 12 || (font > 12 && window.terminal.cols !== columns)) {
      faults.push(`${window.terminal.cols} columns at ${font} px`);
    }
    const [terminalFont, listFont] = [
      screen.querySelector('.xterm-rows'),
      document.getElementById('output-lines'),
    ].map((element) => getComputedStyle(element).fontFamily);
    if (terminalFont !== listFont || !terminalFont.endsWith('monospace')) {
      faults.push(`the terminal's font is ${terminalFont}, the output list's ${listFont}`);
    }
    const [b, s] = [rect(box), rect(screen)];
    if (
      s.left < b.left ||
      s.top < b.top ||
      s.right > b.right ||
      s.bottom > b.bottom ||
      s.right > window.innerWidth
    ) {
      faults.push(`the screen ${JSON.stringify(s)} is cut by its box ${JSON.stringify(b)}`);
    }
    const inside = rect(viewport).left + viewport.clientLeft + viewport.clientWidth;
    if (inside < s.right) {
      faults.push(`the scroll bar covers the screen from ${inside} to ${s.right}`);
    }
    for (const pre of document.querySelectorAll('.source pre')) {
      if (pre.scrollWidth > pre.clientWidth) {
        faults.push(
          `${pre.textContent.slice(0, 20)}... is ${pre.scrollWidth} px wide in ${pre.clientWidth}`,
        );
      }
    }
    return faults;
  }, columns);

// figures-demo.html alone in a fresh folder, as a file URL: what a teacher hands out.
export async function oneFileAlone() {
  const folder = await mkdtemp(join(tmpdir(), 'figures-demo-'));
  await copyFile(`${site}/figures-demo.html`, join(folder, 'figures-demo.html'));
  return pathToFileURL(join(folder, 'figures-demo.html')).href;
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

// The README's session typed and its key wait ended by a letter: the run over, with status 0.
export async function runSession(page) {
  await typeLines(page, '2.5', '4');
  await expectScreen(page, session);
  await page.keyboard.press('KeyQ');
  await expectStatus(page, ended(0));
}

// The tests of the page in one browser: `open` gives a page whose terminal has the keyboard (of
// the site's `path`, or at `url`, in a window of `viewport`, if given), and `lone` the keys that
// the driver can press which must not end the wait.
export function pageTests(open, { lone = ['Shift', 'Control', 'Alt', 'CapsLock'] } = {}) {
  test('typing 2.5, Enter, 4, Enter gives the session, and a letter ends the wait', async () => {
    const page = await open();
    await expectScreen(page, waitingForRadius);
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    assert.equal(await statusText(page), '');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    assert.deepEqual(await screen(page), session); // the key is not echoed
    await page.close();
  });

  test('text after the second number on its line stays in the stream and does not end the wait', async () => {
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

  test('Shift, Ctrl, Alt and Caps Lock alone leave the run waiting; a letter, F1, Up or Ctrl+C end it', async () => {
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
      await expectScreen(page, waitingForRadius, name); // a fresh run
      assert.equal(await statusText(page), '');
    }
    await page.close();
  });

  test(
    'Enter held at the key wait, and the Enter typed after a failed read, end with the run: ' +
      'its output and lesson stay until Run again',
    async () => {
      const page = await open();
      const lesson = () =>
        page.evaluate(() => document.querySelectorAll('#output-lines li').length);
      const stays = async (lines, name) => {
        assert.ok(
          await until(page, () => document.querySelectorAll('#output-lines li').length > 0),
          `${name}: the lesson lists the output`,
        );
        const items = await lesson();
        await pause(300);
        assert.deepEqual(await screen(page), lines, name);
        assert.equal(await statusText(page), ended(0), name);
        assert.equal(await lesson(), items, name);
      };
      await typeLines(page, '2.5', '4');
      await expectScreen(page, session);
      for (let i = 0; i < 4; ++i) {
        await page.keyboard.down('Enter'); // the first press ends the wait, the others repeat it
        if (i === 0) {
          await expectStatus(page, ended(0));
        }
      }
      await page.keyboard.up('Enter');
      await stays(session, "Enter's repeats");

      await page.click('#again');
      await expectScreen(page, waitingForRadius);
      // The decimal comma: the radius read takes 2, the height read fails on the comma and does not
      // wait, so the 4 meant for the height ends the key wait, and the Enter after it comes too late.
      await typeLines(page, '2,5');
      const failed = await poll(page, terminalLines, (lines) => lines.at(-1) === session.at(-1));
      // The base area of the radius 2 alone, pi * 4; the height is whatever the object held.
      assert.deepEqual(failed.slice(0, 6), [
        ...waitingForRadius.slice(0, 2),
        'Введите радиус  2,5',
        '',
        '        высоту',
        '        Площадь основания 12.5664',
      ]);
      assert.equal(await statusText(page), '');
      await page.keyboard.press('Digit4');
      await expectStatus(page, ended(0));
      await page.keyboard.press('Enter');
      await stays(failed, 'the Enter after a failed read');
      await page.close();
    },
  );

  test('Ctrl+Z and Enter end the input as on the console, and the list of the output shows it as ^Z too', async () => {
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
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    // The lesson's list of the output shows the byte read as the terminal echoed it.
    assert.ok(await until(page, () => document.querySelectorAll('#output-lines li').length > 0));
    assert.ok(
      (
        await page.evaluate(() =>
          [...document.querySelectorAll('#output-lines li')].map((item) => item.textContent),
        )
      ).includes('Введите радиус  ^Z'),
    );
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

  test('the keyboard alone: Ctrl+. leaves the terminal without ending the wait, the source scrolls by keys, and after the run Tab goes from the finished terminal, no longer a Tab stop, to Run again', async () => {
    const page = await open();
    const note = () =>
      page.evaluate(() => getComputedStyle(document.getElementById('focus-note')).visibility);
    assert.equal(await note(), 'hidden');
    await press(page, 'Period', 'Control');
    assert.equal(await focused(page), 'source');
    assert.equal(await note(), 'visible'); // typing needs a click or a tap
    await page.keyboard.press('PageDown');
    assert.ok(await until(page, () => document.querySelector('.source').scrollTop > 0));
    await press(page, 'Tab', 'Shift');
    assert.equal(await focused(page), 'terminal');
    assert.equal(await note(), 'hidden');
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    await press(page, 'Period', 'Control'); // at the key wait too, which does not take it
    assert.equal(await focused(page), 'source');
    await expectStillWaiting(page);
    await press(page, 'Tab', 'Shift');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    assert.equal(await focused(page), 'terminal'); // where the key that ended the run was typed
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'again');
    assert.deepEqual(await screen(page), session); // no key reached the ended run's terminal
    await page.keyboard.press('Enter');
    await expectScreen(page, waitingForRadius); // a fresh run, which has the keyboard
    assert.equal(await focused(page), 'terminal');
    await typeLines(page, '2.5', '4');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    await page.keyboard.press('Tab');
    await press(page, 'Tab', 'Shift'); // the finished terminal takes no key: no Tab stop now
    assert.notEqual(await focused(page), 'terminal');
    await page.close();
  });

  test('a screen reader hears each line once and each prompt as it shows, after ten empty Enters and a 5,000-digit radius', async () => {
    const page = await open();
    await expectScreen(page, waitingForRadius);
    assert.deepEqual(await heard(page), announced.slice(0, 2));
    for (let i = 0; i < 10; ++i) {
      await page.keyboard.press('Enter');
    }
    await typeLines(page, `2.5${'0'.repeat(4998)}`); // 2.5, in 5,000 digits
    assert.ok(await until(page, () => document.getElementById('transcript').children.length > 2));
    assert.deepEqual(await heard(page), announced.slice(0, 3)); // the height prompt, at once
    await typeLines(page, '4');
    assert.ok(await until(page, () => document.getElementById('transcript').children.length >= 10));
    assert.deepEqual(await heard(page), announced);
    // Where a screen reader hears it: a live region that is shown to it, and no second one.
    assert.deepEqual(
      await page.evaluate(() => {
        const log = document.getElementById('transcript');
        return [
          log.getAttribute('role'),
          getComputedStyle(log).display,
          log.closest('[aria-hidden]'),
          document.querySelectorAll('[aria-live], [role=log], [role=alert]').length,
        ];
      }),
      ['log', 'block', null, 1],
    );
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    assert.deepEqual(await heard(page), announced);
    await page.close();
  });

  test("after the run, the pointer moving along one terminal row changes the lesson's words once, and on the next row once more", async () => {
    const page = await open();
    await typeLines(page, '2.5', '4');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    assert.ok(await until(page, () => document.querySelectorAll('#output-lines li').length > 0));
    const { x, y, width, height } = await page.evaluate(() => {
      const screen = document.querySelector('.xterm-screen');
      screen.scrollIntoView({ block: 'start' }); // a pointer outside the window points at nothing
      const { x, y, width, height } = screen.getBoundingClientRect();
      return { x, y, width, height };
    });
    await page.evaluate(() => {
      window.changes = 0;
      new MutationObserver(() => ++window.changes).observe(document.getElementById('explanation'), {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    const row = height / rows;
    for (const [line, changes] of [
      [11, 1],
      [9, 2],
    ]) {
      // 78.5398, then Цилиндр u
      for (let i = 1; i <= 10; ++i) {
        await page.mouse.move(x + (width * i) / 12, y + (line + 0.5) * row);
      }
      await pause(100);
      assert.equal(await page.evaluate(() => window.changes), changes, `along row ${line}`);
    }
    await page.close();
  });

  test('axe-core finds no violation before, during and after a run', async () => {
    const page = await open();
    await expectScreen(page, waitingForRadius);
    assert.deepEqual(await accessibilityViolations(page), [], 'at the radius prompt');
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    assert.deepEqual(await accessibilityViolations(page), [], 'at the key wait');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    assert.deepEqual(await accessibilityViolations(page), [], 'after the run');
    await page.close();
  });

  test('at 1280x720 and at 200% zoom (640x360) the terminal is whole, and no scroll bar covers it', async () => {
    for (const viewport of [
      { width: 1280, height: 720 },
      { width: 640, height: 360 },
    ]) {
      const page = await open({ viewport });
      await typeLines(page, '2.5', '4');
      await expectScreen(page, session);
      assert.deepEqual(await layoutFaults(page), [], JSON.stringify(viewport));
      await page.close();
    }
  });

  test('figures-demo.html alone in a folder runs the session from the disk', async () => {
    const page = await open({ url: await oneFileAlone() });
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    await page.close();
  });
}
