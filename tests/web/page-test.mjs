// The page in headless Chromium (Debian's chromium, found on PATH), driven by playwright-core
// with real key events. Usage: FIGURES_DEMO_WEB=build-web FIGURES_DEMO_SOURCE=.
// [FIGURES_DEMO_SHOT=file.png] node --test page-test.mjs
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
  accessibilityViolations,
  ended,
  expectScreen,
  expectStatus,
  focused,
  keepTerminal,
  layoutFaults,
  oneFileAlone,
  pageTests,
  painted,
  pause,
  press,
  runSession,
  screen,
  serveSite,
  session,
  site,
  terminalFocused,
  typeLines,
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
  await page.addInitScript(keepTerminal);
  if (hold || module) {
    await page.route('**/figures-demo-traced.wasm', async (route) => {
      await hold;
      await route.fulfill(
        module
          ? { body: await readFile(module), contentType: 'application/wasm' }
          : { response: await route.fetch() },
      );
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

test("while xterm.js loads, Ctrl+A, Ctrl+C, Ctrl+F and Ctrl+V are left to the browser and a Tab to the terminal's place: the keys typed after them reach the program, and the terminal takes the keyboard", async () => {
  const page = await browser.newPage();
  await page.addInitScript(keepTerminal);
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/xterm.js', async (route) => {
    await held;
    await route.fulfill({ response: await route.fetch() });
  });
  await page.goto(`${origin()}/`, { waitUntil: 'commit' });
  await page.waitForSelector('h1');
  for (const key of ['KeyA', 'KeyC', 'KeyF', 'KeyV']) {
    await press(page, key, 'Control');
  }
  await page.keyboard.press('Tab');
  await typeLines(page, '2.5', '4');
  await page.keyboard.press('KeyQ');
  assert.equal(
    await page.evaluate(() => typeof window.Terminal),
    'undefined',
    'typed before xterm.js came',
  );
  release();
  await expectStatus(page, ended(0));
  assert.deepEqual(await screen(page), session);
  assert.equal(await focused(page), 'terminal');
  await page.close();
});

test("in the accessibility tree the terminal's field says what it is and how to leave it, and what is typed on its line, with the cursor's place", async () => {
  const page = await open();
  const cdp = await page.context().newCDPSession(page);
  const field = async () => {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const [node] = nodes.filter((n) => n.role?.value === 'textbox' && !n.ignored);
    return { name: node.name?.value, description: node.description?.value ?? '' };
  };
  await page.waitForFunction(() => document.getElementById('typed-line').textContent !== ''); // the radius read
  const { name, description } = await field();
  assert.equal(name, 'Terminal input');
  assert.match(description, /Type the radius and the height/);
  assert.match(description, /Tab types a tab: Ctrl\+\. takes the keyboard out of it/);
  assert.match(description, /The line being typed is empty\./);
  for (const [keys, typed] of [
    [['2', '.', '7'], 'The line being typed: 2.7, the cursor at its end.'],
    [['ArrowLeft'], 'The line being typed: 2.7, the cursor before 7.'],
    [['Home', '1'], 'The line being typed: 12.7, the cursor before 2.'],
    [['End', ' ', 'ArrowLeft'], 'The line being typed: 12.7 , the cursor before a blank.'],
  ]) {
    for (const key of keys) {
      await page.keyboard.press(key);
    }
    await page
      .waitForFunction(
        (text) => document.getElementById('typed-line').textContent === text,
        typed,
        { timeout: 5000 },
      )
      .catch(() => {});
    assert.ok(
      (await field()).description.endsWith(typed),
      `${(await field()).description} after ${keys}`,
    );
  }
  await typeLines(page, '', '4'); // both lines handed over: at the key wait no line is typed
  await page.waitForFunction(() =>
    document.getElementById('transcript').textContent.includes('Для выхода'),
  );
  assert.doesNotMatch((await field()).description, /line being typed/, 'at the key wait');
  await page.close();
});

test('with forced colours each kind of mark in the source still shows', async () => {
  const page = await open();
  await page.emulateMedia({ forcedColors: 'active' });
  const line = (n) => page.locator(`code[data-source="lesson/run.cpp"] .line[data-line="${n}"]`);
  for (const [n, mark] of [
    [3, 'printed'],
    [4, 'call'],
    [5, 'bound'],
    [6, 'printed call'],
  ]) {
    const unmarked = await line(n).screenshot();
    await line(n).evaluate((element, mark) => (element.dataset.mark = mark), mark);
    assert.ok(!unmarked.equals(await line(n).screenshot()), `${mark} shows`);
  }
  await page.close();
});

test('with forced colours the line pointed at in the list still shows', async () => {
  const page = await open();
  await runSession(page);
  await page.emulateMedia({ forcedColors: 'active' });
  const item = page.locator('#output-lines li').last();
  const unpointed = await item.screenshot();
  await item.hover();
  assert.ok(!unpointed.equals(await item.screenshot()), 'the pointed line shows');
  await page.close();
});

test('printed, the page gives the whole source of each file and the whole run', async () => {
  const page = await open();
  await runSession(page);
  await page.emulateMedia({ media: 'print' });
  // The elements that a box around them cuts off, of the last lines of the files, of the output's
  // list and of the terminal's text.
  const cut = await page.evaluate(() => {
    const last = [...document.querySelectorAll('code[data-source]')].map(
      (code) => code.lastElementChild,
    );
    last.push(document.querySelector('#output-lines').lastElementChild);
    last.push(document.querySelectorAll('.xterm-rows > div')[12]);
    return last.flatMap((element) => {
      const inner = element.getBoundingClientRect();
      for (let box = element.parentElement; box; box = box.parentElement) {
        const outer = box.getBoundingClientRect();
        if (
          getComputedStyle(box).overflowY !== 'visible' &&
          box !== document.documentElement &&
          (inner.bottom > outer.bottom + 1 || inner.top < outer.top - 1)
        ) {
          return [
            `${element.textContent.slice(0, 30)} by ${box.className || box.id || box.tagName}`,
          ];
        }
      }
      return [];
    });
  });
  assert.deepEqual(cut, []);
  await page.close();
});

test('the program without memory ends with the message on the screen and status 3', async () => {
  const page = await open({ module: `${site}/figures-demo-without-memory.wasm` });
  await expectStatus(page, ended(3));
  await expectScreen(page, ['', 'Abnormal program termination']);
  await page.close();
});

test('before xterm.js and the module arrive, both asked for at once, the page shows its text, axe finds nothing, the keys are kept; nothing moves', async () => {
  const page = await browser.newPage({ viewport: { width: 412, height: 915 } }); // the source below
  await page.addInitScript(keepTerminal);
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
  assert.deepEqual(
    await page.evaluate(() => [
      document.querySelector('h1').checkVisibility(),
      document.getElementById('loading').checkVisibility(),
    ]),
    [true, true],
  );
  assert.deepEqual(await accessibilityViolations(page), [], 'while the page loads');
  await typeLines(page, '2.5', '4');
  await page.keyboard.press('KeyX');
  release();
  await expectStatus(page, ended(0));
  assert.deepEqual(await screen(page), session);
  // Every shift counts, also those right after a key, which the browser's own measure leaves out.
  const shift = await page.evaluate(
    () =>
      new Promise((resolve) => {
        let sum = 0;
        new PerformanceObserver((list) =>
          list.getEntries().forEach((entry) => {
            sum += entry.value;
          }),
        ).observe({ type: 'layout-shift', buffered: true });
        setTimeout(() => resolve(sum), 200);
      }),
  );
  assert.ok(shift < 0.1, `layout shift ${shift}`);
  await page.close();
});

test('on a 400 kbit/s link with 400 ms latency every key typed from the first paint on reaches the program', async () => {
  const page = await browser.newPage();
  await page.addInitScript(keepTerminal);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: 400,
    downloadThroughput: 400000 / 8,
    uploadThroughput: 400000 / 8,
  });
  await page.goto(`${origin()}/`, { waitUntil: 'commit' });
  await page.waitForSelector('h1'); // painted: what comes before reaches no page
  const radius = `2.5${'0'.repeat(40)}`;
  for (const key of [...radius, 'Enter', '4', 'Enter', 'q']) {
    await page.keyboard.press(key);
    await pause(250);
  }
  await expectStatus(page, ended(0));
  assert.deepEqual(
    await screen(page),
    session.map((line, i) => (i === 2 ? `Введите радиус  ${radius}` : line)),
  );
  await page.close();
});

test('on a phone the terminal is whole at a readable font, a tap gives it the keyboard, and the page says so; after the run a tap opens no keyboard', async () => {
  for (const [name, device] of [
    ['Pixel 7', devices['Pixel 7']],
    ['iPhone 13', devices['iPhone 13']],
    ['Pixel 7 at 360 px', { ...devices['Pixel 7'], viewport: { width: 360, height: 780 } }],
  ]) {
    const context = await browser.newContext(device);
    await context.addInitScript(keepTerminal);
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
    // After the run a tap on a row points at its line and puts the focus in no editable field,
    // which would open the on-screen keyboard.
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('.xterm-rows > div:nth-child(12)');
    assert.equal(
      await page.evaluate(() => {
        const element = document.activeElement;
        return (
          element.isContentEditable ||
          (/^(INPUT|TEXTAREA)$/.test(element.tagName) && !element.readOnly)
        );
      }),
      false,
      `${name}: after the run`,
    );
    await context.close();
  }
});

test("with a phone's on-screen keyboard open, the line being typed and the program's last lines stay in view above it", async () => {
  const context = await browser.newContext({
    ...devices['Pixel 7'],
    viewport: { width: 360, height: 640 },
  });
  await context.addInitScript(keepTerminal);
  const page = await context.newPage();
  await page.goto(`${origin()}/`);
  await terminalFocused(page);
  // Rows of the screen outside the window's visible part.
  const hidden = (rows) =>
    page.evaluate((rows) => {
      const visible = window.visualViewport;
      return rows.filter((row) => {
        const { top, bottom } = document
          .querySelectorAll('.xterm-rows > div')
          [row].getBoundingClientRect();
        return top < visible.offsetTop || bottom > visible.offsetTop + visible.height;
      });
    }, rows);
  await page.setViewportSize({ width: 360, height: 250 }); // the keyboard opens
  await typeLines(page, '2.5');
  await page.keyboard.type('4');
  await expectScreen(page, session.slice(0, 5));
  await painted(page);
  assert.deepEqual(await hidden([4]), [], 'the height being typed');
  await page.keyboard.press('Enter');
  await expectScreen(page, session);
  await painted(page);
  assert.deepEqual(await hidden([11, 12]), [], 'the volume 78.5398 and the closing prompt');
  await context.close();
});

test("the terminal's font is at least 12 px on a 360 px phone, and grows with the zoom up to 400%", async () => {
  const font = async (options) => {
    const context = await browser.newContext(options);
    await context.addInitScript(keepTerminal);
    const page = await context.newPage();
    await page.goto(`${origin()}/`);
    await terminalFocused(page);
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session, JSON.stringify(options.viewport));
    assert.deepEqual(await layoutFaults(page), [], JSON.stringify(options.viewport));
    // The font as the rows show it, in the screen's pixels.
    const size = await page.evaluate(
      () =>
        parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize) *
        window.devicePixelRatio,
    );
    await context.close();
    return size;
  };
  assert.ok(
    (await font({ ...devices['Pixel 7'], viewport: { width: 360, height: 640 } })) >= 12 * 2.625,
  );
  // Zoom in a 1280x720 window: the same screen, fewer CSS pixels, each larger.
  let last = 0;
  for (const zoom of [1, 2, 4]) {
    const size = await font({
      viewport: { width: 1280 / zoom, height: 720 / zoom },
      deviceScaleFactor: zoom,
    });
    assert.ok(size > last, `${size} px at ${zoom * 100}% after ${last} px`);
    last = size;
  }
});

test('the page and the one file keep their terminal to themselves: no global of the window holds it', async () => {
  for (const url of [`${origin()}/`, await oneFileAlone()]) {
    const page = await browser.newPage();
    await page.goto(url);
    await terminalFocused(page);
    assert.equal(
      await page.evaluate(() =>
        Object.values(window).some((value) => value instanceof window.Terminal),
      ),
      false,
      url,
    );
    await page.close();
  }
});

test('index.html opened from the disk, where it cannot run, says so and points to the one file', async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(`${site}/index.html`).href);
  await page.waitForSelector('#cannot-run', { state: 'visible' });
  assert.equal(await page.getAttribute('#cannot-run a', 'href'), 'figures-demo.html');
  assert.equal(await page.isVisible('#loading'), false);
  await page.close();
});
