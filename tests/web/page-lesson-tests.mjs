// The lesson in the page, in Chromium (playwright-core) and Firefox (puppeteer-core): after the
// README's session, a line of the output pointed at, focused by keyboard or tapped marks the
// statement and call that printed it and the whole function bound to that call, with the lines
// found here in the source text; the run stepped through to its end and back, the reads among the
// steps; and the terminal, the words and the function in view together at 1280x720 and 1920x1080.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { drivers } from './page-input-tests.mjs';
import {
  accessibilityViolations,
  ended,
  expectScreen,
  expectStatus,
  focused,
  lineOf,
  oneFileAlone,
  painted,
  press,
  rows,
  runSession,
  screen,
  session,
} from './page-test-support.mjs';

const source = process.env.FIGURES_DEMO_SOURCE; // the source folder, the lesson's files in it
const run = (text) => ({ file: 'lesson/run.cpp', line: lineOf(source, 'lesson/run.cpp', text) });
const figures = (text) => ({
  file: 'lesson/figures.cpp',
  line: lineOf(source, 'lesson/figures.cpp', text),
});
// A function's lines in figures.cpp, from its head to the first closing brace at the line's start.
function definition(head) {
  const { file, line } = figures(head);
  const text = readFileSync(join(source, file), 'utf8').split('\n');
  return { file, line, last: line + text.slice(line - 1).findIndex((at) => at.startsWith('}')) };
}

// Lines of the output, the call in run.cpp that computed each, the function bound to it (its head
// to its closing brace), the head of the function of the same name that must not be marked, the
// words, and the head that the copy of the bound function beside them shows.
const lines = [
  {
    printed: 'Объем             78.5398',
    call: run('static_cast<zilindr*>(u)->obem()'),
    bound: definition('Extended zilindr::obem() const'),
    not: figures('Extended konus::obem() const'),
    words:
      /obem is not virtual, so the call is bound when the program is compiled, by the static type zilindr\*, to zilindr::obem, although the object is a konus\./,
    head: 'Extended zilindr::obem() const',
  },
  {
    printed: 'Объем             26.1799',
    call: run('out << volume_label << number(u->obem())'),
    bound: definition('Extended konus::obem() const'),
    not: figures('Extended zilindr::obem() const'),
    words:
      /obem is not virtual, so the call is bound when the program is compiled, by the static type konus\*, to konus::obem\./,
    head: 'Extended konus::obem() const',
  },
  {
    printed: 'Цилиндр u',
    call: run('static_cast<zilindr*>(u)->imya()'),
    bound: definition('const char* zilindr::imya() const'),
    not: figures('const char* konus::imya() const'),
    words:
      /imya is not virtual, so the call is bound when the program is compiled, by the static type zilindr\*, to zilindr::imya, although the object is a konus\./,
    head: 'const char* zilindr::imya() const',
  },
];
const vvod = (text) => ({ file: 'lesson/vvod.cpp', line: lineOf(source, 'lesson/vvod.cpp', text) });

// The source's marked lines, as { file, line, as }, the words beside them, the copy of the function
// that ran, the calls under way, and the list's line of the step shown.
const marks = (page) =>
  page.evaluate(() => ({
    marked: [...document.querySelectorAll('.source .line[data-mark]')].map((element) => ({
      file: element.closest('code').dataset.source,
      line: Number(element.dataset.line),
      as: element.dataset.mark,
    })),
    words: document.getElementById('explanation').textContent,
    excerpt: document.getElementById('excerpt').checkVisibility({ visibilityProperty: true })
      ? document.getElementById('excerpt').textContent
      : '',
    stack: [...document.querySelectorAll('#call-stack li')].map((item) => item.textContent),
    current: document.querySelector('#output-lines li[aria-current]')?.textContent ?? null,
  }));

function assertMarked(
  { marked, words, excerpt },
  { call, bound, not, words: expected, head },
  how,
) {
  const has = ({ file, line }) => marked.some((mark) => mark.file === file && mark.line === line);
  assert.ok(
    has(call),
    `${how}: the call at ${call.file}:${call.line} marked in ${JSON.stringify(marked)}`,
  );
  for (let line = bound.line; line <= (bound.last ?? bound.line); ++line) {
    assert.ok(has({ ...bound, line }), `${how}: the function's line ${bound.file}:${line} marked`);
  }
  assert.ok(
    !has({ ...bound, line: (bound.last ?? bound.line) + 1 }),
    `${how}: nothing after the function marked`,
  );
  assert.ok(!has(not), `${how}: ${not.file}:${not.line} not marked`);
  assert.match(words, expected, how);
  if (head) {
    assert.ok(excerpt.includes(head), `${how}: ${head} shown beside the words, in ${excerpt}`);
  }
}

// The position of the output's line `text` in the lesson's list, from 1.
const itemOf = (page, text) =>
  page.evaluate(
    (text) =>
      1 +
      [...document.querySelectorAll('#output-lines li')].findIndex(
        (item) => item.textContent.trim() === text.trim(),
      ),
    text,
  );

// Presses Tab until the element `id` has the keyboard, through the stops before it (the run with
// virtual's controls lie between Run again and the lesson).
async function tabTo(page, id) {
  for (let i = 0; i < 10 && (await focused(page)) !== id; ++i) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await focused(page), id);
}

// `shot`, if given, is where the layout's test puts its screenshot of the window at 1280x720, the
// line 78.5398 pointed at.
export function pageLessonTests(open, browser, { shot } = {}) {
  test('after the run, pointing at a line of the output, in the list or on the terminal, marks its call and the function bound to it; so does the one file from the disk', async () => {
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
        await page.mouse.move(x + 20, y + (row + 0.5) * (height / rows));
        assertMarked(
          await marks(page),
          line,
          `${url ?? 'served'}: pointing at the terminal's row ${row}`,
        );
      }
      await page.close();
    }
  });

  test('at 1280x720 and 1920x1080 the terminal, the words of the line pointed at and its function and call are in view together, the page not scrolled; on a phone the terminal comes first and the lesson follows it', async () => {
    // Each part's box, in the page (a part not shown has none).
    const boxes = (page) =>
      page.evaluate(() => {
        const parts = {
          terminal: '#terminal .xterm-screen',
          words: '#explanation',
          function: '#excerpt pre',
          call: '.source .line[data-mark~="call"]',
          status: '#status',
          list: '#output-lines',
          twin: '#twin',
          source: '.source',
          idea: '.idea',
        };
        return {
          scroll: [window.scrollX, window.scrollY],
          window: [window.innerWidth, window.innerHeight],
          ...Object.fromEntries(
            Object.entries(parts).map(([name, selector]) => {
              const { left, top, right, bottom } =
                document.querySelector(selector)?.getBoundingClientRect() ?? {};
              return [
                name,
                { left, top: top + window.scrollY, right, bottom: bottom + window.scrollY },
              ];
            }),
          ),
        };
      });
    for (const viewport of [
      { width: 1280, height: 720 },
      { width: 1920, height: 1080 },
    ]) {
      const page = await open({ viewport });
      await runSession(page);
      await page.hover(`#output-lines li:nth-child(${await itemOf(page, lines[0].printed)})`);
      assertMarked(
        await marks(page),
        lines[0],
        `${viewport.width}: pointing at ${lines[0].printed}`,
      );
      const at = await boxes(page);
      assert.deepEqual(at.scroll, [0, 0], `${viewport.width}: the page not scrolled`);
      for (const part of ['terminal', 'words', 'function', 'call']) {
        const { left, top, right, bottom } = at[part];
        assert.ok(
          left >= 0 && top >= 0 && right <= at.window[0] && bottom <= at.window[1],
          `${viewport.width}: the ${part} ${JSON.stringify(at[part])} in the window ${at.window}`,
        );
      }
      if (shot && viewport.width === 1280) {
        await painted(page);
        await page.screenshot({ path: shot });
      }
      await page.close();
    }
    const page = await open({ viewport: { width: 360, height: 640 } });
    await expectScreen(page, ['', 'Конус u', 'Введите радиус'], 'waiting for the radius');
    const waiting = await boxes(page);
    assert.ok(
      waiting.terminal.top >= waiting.scroll[1] &&
        waiting.terminal.bottom <= waiting.scroll[1] + waiting.window[1],
      `the terminal ${JSON.stringify(waiting.terminal)} in view while the run waits`,
    );
    // What the idea says of this build, from its facts: nothing in the lesson is virtual.
    const idea = await page.evaluate(() => document.getElementById('idea-build').textContent);
    for (const said of [
      'konus::obem hides zilindr::obem.',
      'konus::imya hides zilindr::imya.',
      'have no virtual function',
      'finds okr::ploshad',
    ]) {
      assert.ok(idea.includes(said), `the idea says "${said}" in "${idea}"`);
    }
    assert.doesNotMatch(idea, /overrides|polymorphic/);
    await runSession(page);
    await page.click(`#output-lines li:nth-child(${await itemOf(page, lines[0].printed)})`);
    assertMarked(await marks(page), lines[0], `360: tapping ${lines[0].printed}`);
    const at = await boxes(page);
    const order = ['terminal', 'status', 'words', 'list', 'function', 'twin', 'source', 'idea'];
    for (const [i, part] of order.slice(1).entries()) {
      assert.ok(
        at[order[i]].bottom <= at[part].top,
        `360: the ${order[i]} above the ${part}: ${JSON.stringify(at)}`,
      );
    }
    await page.close();
  });

  test("Tab reaches the output's lines from Run again and the arrows go from line to line; focusing one marks its call and function; axe-core finds nothing", async () => {
    const page = await open();
    await runSession(page);
    await page.keyboard.press('Tab'); // from the finished terminal, which keeps the focus
    assert.equal(await focused(page), 'again');
    await tabTo(page, 'step');
    await page.keyboard.press('Tab'); // the list, at its first line: Back and Forward wait for a step
    const at = () =>
      page.evaluate(
        () =>
          [...document.querySelectorAll('#output-lines li')].indexOf(document.activeElement) + 1,
      );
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

  test('Step through, by keyboard alone: the arrows go to the end, where the terminal shows the whole output, and back to the first step; each read is a step, and each step shows its calls and its line', async () => {
    const page = await open();
    await runSession(page);
    await tabTo(page, 'step'); // from the finished terminal, which keeps the focus
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'forward');
    const words = () => page.evaluate(() => document.getElementById('explanation').textContent);
    assert.match(await words(), /^Step 1 of (\d+): /);
    const count = Number(/of (\d+)/.exec(await words())[1]);
    // The reads, in the order typed: the field each goes into, the line of vvod that reads it, and
    // the screen then, up to the line that shows the typed number.
    const reads = [
      { typed: '2.5', into: 'r', at: vvod('read_number(console::standard_input(), r)'), shown: 3 },
      { typed: '4', into: 'h', at: vvod('read_number(console::standard_input(), h)'), shown: 5 },
    ];
    const seen = { volume: false, call: false, reads: [] };
    for (let step = 1; step <= count; ++step) {
      if (step > 1) {
        await page.keyboard.press('ArrowRight');
      }
      assert.match(await words(), new RegExp(`^Step ${step} of ${count}: `));
      const shown = await marks(page);
      assert.match(
        shown.stack[0] ?? '',
        /^demo::run\b/,
        `step ${step}: the calls under way, the run outermost`,
      );
      if (/writes “78\.5398”/.test(shown.words)) {
        seen.volume = true;
        await expectScreen(
          page,
          session.slice(0, -1),
          'the volume written, the closing line not yet',
        );
        assertMarked(
          shown,
          {
            ...lines[0],
            bound: lines[0].call,
            words: /lesson\/run\.cpp line \d+ writes/,
            head: undefined,
          },
          'the write of 78.5398',
        );
      }
      // The call of zilindr::obem, known by its mark on the call's line rather than by its words.
      if (
        shown.marked.some(
          ({ file, line, as }) =>
            file === lines[0].call.file && line === lines[0].call.line && /call/.test(as),
        )
      ) {
        seen.call = true;
        assertMarked(shown, lines[0], 'the call of zilindr::obem');
        assert.match(shown.stack.at(-1), /zilindr::obem/, 'the called function innermost');
        assert.match(
          shown.stack.at(-2),
          new RegExp(`demo::run.*lesson/run\\.cpp line ${lines[0].call.line}$`),
          'called from the run',
        );
        assert.equal(
          shown.current?.trim(),
          lines[0].printed.trim(),
          'the call belongs to the line it computed',
        );
      }
      const read = reads[seen.reads.length];
      if (read && shown.marked.some(({ as }) => /read/.test(as))) {
        seen.reads.push(read.typed);
        assert.match(
          shown.words,
          new RegExp(`${read.typed.replace('.', '\\.')} goes into (the object's )?${read.into}\\b`),
        );
        assert.deepEqual(
          shown.marked
            .filter(({ as }) => /read/.test(as))
            .map(({ file, line }) => ({ file, line })),
          [read.at],
        );
        await expectScreen(page, session.slice(0, read.shown), `at the read of ${read.typed}`);
        assert.equal(
          shown.current?.trim(),
          session[read.shown - 1].trim(),
          'the read belongs to the line that shows it',
        );
      }
    }
    assert.ok(seen.volume, 'a step writes 78.5398');
    assert.ok(seen.call, 'a step calls zilindr::obem from its line');
    assert.deepEqual(
      seen.reads,
      reads.map(({ typed }) => typed),
      'the two reads are steps',
    );
    await expectScreen(page, session, 'at the last step');
    assert.equal(
      (await marks(page)).current?.trim(),
      session.at(-1).trim(),
      'the closing line marked in the list',
    );
    assert.deepEqual((await marks(page)).marked, [{ ...run('out << closing'), as: 'printed' }]);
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
