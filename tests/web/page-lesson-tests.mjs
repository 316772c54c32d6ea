// The lesson in the page, in Chromium (playwright-core) and Firefox (puppeteer-core): after the
// README's session, a line of the output pointed at, focused by keyboard or tapped marks the
// statement and call that printed it and the function bound to that call, with the lines found
// here in the source text; and the run stepped through to its end and back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { drivers } from './page-input-tests.mjs';
import {
  accessibilityViolations, ended, expectScreen, expectStatus, focused, lineOf, oneFileAlone,
  painted, press, screen, session, site, typeLines,
} from './page-test-support.mjs';

const source = `${site}/source`; // the lesson's source as built
const run = (text) => ({ file: 'demo/run.cpp', line: lineOf(source, 'demo/run.cpp', text) });
const figures = (text) => ({ file: 'figures/figures.cpp', line: lineOf(source, 'figures/figures.cpp', text) });

// Lines of the output, the call in run.cpp that computed each, the head of the function bound to
// it, the head of the function of the same name that must not be marked, the words, and the head
// that the copy of the bound function beside them shows.
const lines = [
  { printed: 'Объем             78.5398', call: run('static_cast<zilindr*>(u)->obem()'),
    bound: figures('Extended zilindr::obem() const'), not: figures('Extended konus::obem() const'),
    words: /called through a zilindr\*, so zilindr::obem runs, although the object is a konus/,
    head: 'Extended zilindr::obem() const' },
  { printed: 'Объем             26.1799', call: run('out << volume_label << number(u->obem())'),
    bound: figures('Extended konus::obem() const'), not: figures('Extended zilindr::obem() const'),
    words: /called through a konus\*, so konus::obem runs/, head: 'Extended konus::obem() const' },
  { printed: 'Цилиндр u', call: run('static_cast<zilindr*>(u)->imya()'),
    bound: figures('const char* zilindr::imya() const'), not: figures('const char* konus::imya() const'),
    words: /called through a zilindr\*, so zilindr::imya runs, although the object is a konus/,
    head: 'const char* zilindr::imya() const' },
];

// The source's marked lines, as { file, line }, and the words beside them.
const marks = (page) => page.evaluate(() => ({
  marked: [...document.querySelectorAll('.source .line[data-mark]')].map((element) => ({
    file: element.closest('code').dataset.source, line: Number(element.dataset.line),
  })),
  words: document.getElementById('explanation').textContent,
  excerpt: document.getElementById('excerpt').checkVisibility() ? document.getElementById('excerpt').textContent : '',
}));

function assertMarked({ marked, words, excerpt }, { call, bound, not, words: expected, head }, how) {
  const has = ({ file, line }) => marked.some((mark) => mark.file === file && mark.line === line);
  assert.ok(has(call), `${how}: the call at ${call.file}:${call.line} marked in ${JSON.stringify(marked)}`);
  assert.ok(has(bound), `${how}: the function at ${bound.file}:${bound.line} marked`);
  assert.ok(!has(not), `${how}: ${not.file}:${not.line} not marked`);
  assert.match(words, expected, how);
  if (head) {
    assert.ok(excerpt.includes(head), `${how}: ${head} shown beside the words, in ${excerpt}`);
  }
}

// The position of the output's line `text` in the lesson's list, from 1.
const itemOf = (page, text) => page.evaluate((text) =>
  1 + [...document.querySelectorAll('#output-lines li')].findIndex((item) => item.textContent.trim() === text.trim()),
  text);

async function runSession(page) {
  await typeLines(page, '2.5', '4');
  await expectScreen(page, session);
  await page.keyboard.press('KeyQ');
  await expectStatus(page, ended(0));
}

// `shot`, if given, is where the first test puts its screenshot of the whole page, the line 78.5398
// pointed at.
export function pageLessonTests(open, browser, { shot } = {}) {
  test('after the run, pointing at a line of the output, in the list or on the terminal, marks its call and the function bound to it; so does the one file from the disk',
       async () => {
    for (const url of [undefined, await oneFileAlone()]) {
      const page = await open({ url });
      await runSession(page);
      for (const line of lines) {
        await page.hover(`#output-lines li:nth-child(${await itemOf(page, line.printed)})`);
        assertMarked(await marks(page), line, `${url ?? 'served'}: pointing at ${line.printed}`);
      }
      // The terminal's own rows of the lines, found in the session's screen.
      const { x, y, height } = await page.evaluate(() => {
        const screen = document.querySelector('.xterm-screen');
        screen.scrollIntoView({ block: 'start' }); // a pointer outside the window points at nothing
        const { x, y, height } = screen.getBoundingClientRect();
        return { x, y, height };
      });
      for (const line of lines) {
        const row = session.findIndex((shown) => shown.trim() === line.printed);
        await page.mouse.move(x + 20, y + (row + 0.5) * (height / 25));
        assertMarked(await marks(page), line, `${url ?? 'served'}: pointing at the terminal's row ${row}`);
      }
      if (shot && !url) {
        await page.hover(`#output-lines li:nth-child(${await itemOf(page, lines[0].printed)})`);
        await painted(page);
        await page.screenshot({ path: shot, fullPage: true });
      }
      await page.close();
    }
  });

  test('Tab reaches the output\'s lines from Run again and the arrows go from line to line; focusing one marks its call and function; axe-core finds nothing',
       async () => {
    const page = await open();
    await runSession(page);
    await page.keyboard.press('Tab'); // from the finished terminal, which keeps the focus
    assert.equal(await focused(page), 'again');
    await page.keyboard.press('Tab'); // Step through
    await page.keyboard.press('Tab'); // the list, at its first line: Back and Forward wait for a step
    const at = () => page.evaluate(() =>
      [...document.querySelectorAll('#output-lines li')].indexOf(document.activeElement) + 1);
    assert.equal(await at(), 1);
    const inOrder = [];
    for (const line of lines) {
      inOrder[await itemOf(page, line.printed)] = line;
    }
    for (const [item, line] of inOrder.entries()) {
      for (let i = 0; i < 30 && line && (await at()) < item; ++i) {
        await page.keyboard.press('ArrowDown');
      }
      if (line) {
        assert.equal(await at(), item);
        assertMarked(await marks(page), line, `focusing ${line.printed}`);
      }
    }
    await press(page, 'Tab', 'Shift');
    await page.keyboard.press('Tab'); // back to the line last focused
    assert.equal(await at(), inOrder.length - 1);
    assert.deepEqual(await accessibilityViolations(page), [], 'with a line marked');
    await page.close();
  });

  if (browser === 'chromium') {
    test('tapping a line of the output on a phone marks its call and function', async () => {
      const page = await open({ viewport: { width: 360, height: 780 }, touch: true });
      await runSession(page);
      const line = lines[0];
      await page.tap(`#output-lines li:nth-child(${await itemOf(page, line.printed)})`);
      assertMarked(await marks(page), line, 'tapping');
      await page.close();
    });
  }

  test('Step through, by keyboard alone: the arrows go to the end, where the terminal shows the whole output, and back to the first step',
       async () => {
    const page = await open();
    await runSession(page);
    await page.keyboard.press('Tab'); // from the finished terminal, which keeps the focus
    await page.keyboard.press('Tab'); // from Run again
    assert.equal(await focused(page), 'step');
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'forward');
    const words = () => page.evaluate(() => document.getElementById('explanation').textContent);
    assert.match(await words(), /^Step 1 of (\d+): /);
    const count = Number(/of (\d+)/.exec(await words())[1]);
    let sawVolume = false;
    for (let step = 2; step <= count; ++step) {
      await page.keyboard.press('ArrowRight');
      assert.match(await words(), new RegExp(`^Step ${step} of ${count}: `));
      if (/writes “78\.5398”/.test(await words())) {
        sawVolume = true;
        await expectScreen(page, session.slice(0, -1), 'the volume written, the closing line not yet');
        assertMarked(await marks(page), { ...lines[0], bound: lines[0].call, words: /demo\/run\.cpp line \d+ writes/, head: undefined },
                     'the write of 78.5398');
      }
      if (/calls obem\(\), called through a zilindr\*/.test(await words())) {
        assertMarked(await marks(page), { ...lines[0], words: /./ }, 'the call of zilindr::obem');
      }
    }
    assert.ok(sawVolume, 'a step writes 78.5398');
    await expectScreen(page, session, 'at the last step');
    assert.deepEqual((await marks(page)).marked, [run('out << closing')]);
    assert.equal(await page.evaluate(() => document.getElementById('forward').disabled), true);
    assert.equal(await focused(page), 'back'); // the keyboard stays on the step buttons
    await page.keyboard.press('ArrowRight'); // past the end: nothing moves
    assert.match(await words(), new RegExp(`^Step ${count} of ${count}: `));
    assert.deepEqual(await accessibilityViolations(page), [], 'while stepping');
    for (let step = count - 1; step >= 1; --step) {
      await page.keyboard.press('ArrowLeft');
    }
    assert.match(await words(), new RegExp(`^Step 1 of ${count}: .* writes a line break\\.$`));
    assert.deepEqual(await screen(page), []);
    assert.equal(await focused(page), 'forward');
    await page.close();
  });

  test('a run whose input is pasted is tied to the source as a typed one', async () => {
    const page = await open();
    await drivers[browser].setClipboard(page, '2.5\n4\n');
    await press(page, 'KeyV', 'Control');
    await expectScreen(page, session);
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    for (const line of lines) {
      await page.hover(`#output-lines li:nth-child(${await itemOf(page, line.printed)})`);
      assertMarked(await marks(page), line, `pasted: pointing at ${line.printed}`);
    }
    await page.close();
  });
}
