// The run with virtual in the page, in Chromium (playwright-core) and Firefox (puppeteer-core):
// after a run, the question first, then "Run it again with virtual" shows the twin's run of the
// same input beside the run, the lines that differ marked, with the header's added words, the
// objects in memory in both builds and clang's message on override; and nothing of the twin is
// fetched before the run has ended.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  accessibilityViolations,
  ended,
  expectScreen,
  expectStatus,
  session,
  typeLines,
} from './page-test-support.mjs';

// The resources that the page has fetched of the twin.
const twinFetched = (page) =>
  page.evaluate(() =>
    performance
      .getEntriesByType('resource')
      .map(({ name }) => new URL(name).pathname.slice(1))
      .filter((name) => /virtual|layout|override|twin|memory/.test(name)),
  );

// The twin's section after the answer `choice` (0 for the first option), as text.
async function twinShown(page, choice) {
  await page.waitForFunction(() => !document.getElementById('twin-guess').disabled, {
    timeout: 10000,
  });
  const before = await page.evaluate(() => ({
    options: [...document.querySelectorAll('#twin-guess label')].map((label) =>
      label.textContent.trim(),
    ),
    run: document.getElementById('twin-run').disabled,
    result: document.getElementById('twin-result').hidden,
  }));
  await page.click(`#twin-guess label:nth-of-type(${choice + 1}) input`);
  await page.click('#twin-run');
  return {
    before,
    ...(await page.evaluate(() => ({
      verdict: document.getElementById('twin-verdict').textContent,
      rows: [...document.querySelectorAll('#twin-lines tbody tr')].map((row) =>
        [...row.cells]
          .map((cell) => cell.textContent)
          .concat(row.querySelectorAll('mark').length === 2 ? ['differs'] : []),
      ),
      added: [...document.querySelectorAll('#twin-header ins')].map((ins) =>
        ins.textContent.trim(),
      ),
      memory: [...document.querySelectorAll('#twin-memory figure')].map((figure) => ({
        title: figure.querySelector('figcaption').textContent,
        figures: [...figure.querySelectorAll('li:has(> .bytes)')].map((item) => [
          item.querySelector('p').textContent,
          ...[...item.querySelectorAll('.bytes li')].map((box) => box.textContent),
        ]),
      })),
      override: document.getElementById('twin-override').textContent,
      shown: document.getElementById('twin-result').checkVisibility(),
    }))),
  };
}

// A run of the dimensions `lines` to its end, and then the twin's section after the answer `choice`.
async function runThenTwin(page, choice, ...lines) {
  await typeLines(page, ...lines);
  await page.keyboard.press('KeyQ');
  await expectStatus(page, ended(0));
  return twinShown(page, choice);
}

// The rows of the two runs of a session whose lines those of `lesson` are, the cone's group and
// the cylinder's, the cylinder's name and volume lines replaced in the twin by the cone's.
function expectedRows(lesson) {
  const second = lesson.indexOf('Рассмотрим u как указатель на цилиндр');
  const cone = lesson.slice(0, second);
  const conesName = cone.find((line) => line.startsWith('Конус'));
  const conesVolume = cone.find((line) => line.includes('Объем'));
  return lesson
    .filter((line) => /\S/.test(line))
    .map((line) => {
      const index = lesson.indexOf(line, line.includes('Площадь') ? second : 0);
      if (index > second && line.startsWith('Цилиндр')) {
        return [line, conesName, 'differs'];
      }
      if (index > second && line.includes('Объем')) {
        return [line, conesVolume, 'differs'];
      }
      return [line, line];
    });
}
const spoken = (text) => text.trim().replace(/\s+/g, ' ');

export function pageTwinTests(open) {
  test("after the run, asked first, the run with virtual differs in the second group's name and volume alone; the header's words, the objects' bytes and override's message show; axe-core finds nothing", async () => {
    const page = await open();
    await expectScreen(page, ['', 'Конус u', 'Введите радиус']);
    assert.deepEqual(await twinFetched(page), [], 'nothing of the twin before the first text');
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    assert.deepEqual(await twinFetched(page), [], 'nothing of the twin while the run waits');
    await page.keyboard.press('KeyQ');
    await expectStatus(page, ended(0));
    const shown = await twinShown(page, 1);
    assert.deepEqual(shown.before, {
      options: [
        'As without virtual: Цилиндр u / Объем 78.5398',
        "As the cone's own group: Конус u / Объем 26.1799",
      ],
      run: true,
      result: true,
    });
    assert.ok(shown.shown);
    assert.match(
      shown.verdict,
      /^Right: with virtual the second group prints “Конус u \/ Объем 26.1799”/,
    );
    assert.deepEqual(
      shown.rows.map(([a, b, differs]) => [a.trimEnd(), b.trimEnd(), differs].filter(Boolean)),
      expectedRows(session),
    );
    assert.deepEqual(shown.added, [
      "// Virtual, so that deleting through a base pointer runs the whole object's destructor.",
      'virtual ~zilindr() = default;',
      'virtual',
      'virtual',
      '!(',
      ')',
      '!(',
      ')',
    ]);
    const bytes = (...fields) =>
      fields.map(([name, from, to]) => `${name}, bytes ${from} to ${to}`);
    assert.deepEqual(shown.memory, [
      {
        title: 'Without virtual',
        figures: [
          ['okr: 4 bytes', ...bytes(['r', 0, 3])],
          ['zilindr: 8 bytes', ...bytes(['r', 0, 3], ['h', 4, 7])],
          ['konus: 8 bytes', ...bytes(['r', 0, 3], ['h', 4, 7])],
        ],
      },
      {
        title: 'With virtual',
        figures: [
          ['okr: 4 bytes', ...bytes(['r', 0, 3])],
          ['zilindr: 12 bytes', ...bytes(['table pointer', 0, 3], ['r', 4, 7], ['h', 8, 11])],
          ['konus: 12 bytes', ...bytes(['table pointer', 0, 3], ['r', 4, 7], ['h', 8, 11])],
        ],
      },
    ]);
    assert.match(
      shown.override,
      /^In file included from lesson\/figures\.cpp:1:\nlesson\/figures\.h:\d+:\d+: error: only virtual member functions can be marked 'override'\n/,
    );
    assert.deepEqual(await accessibilityViolations(page), [], 'with the run with virtual shown');
    await page.close();
  });

  test("pointing at the second group's volume in the two runs says what each build bound the call to, and how its code calls it", async () => {
    const page = await open();
    await runThenTwin(page, 0, '2.5', '4');
    const row = await page.evaluate(
      () =>
        1 +
        [...document.querySelectorAll('#twin-lines tbody tr')].findIndex((item) =>
          item.cells[0].textContent.includes('78.5398'),
        ),
    );
    await page.hover(`#twin-lines tbody tr:nth-child(${row})`);
    const { words, compiled } = await page.evaluate(() => ({
      words: document.getElementById('twin-words').textContent,
      compiled: document.getElementById('twin-call').textContent,
    }));
    const [without, withVirtual] = words.split('With virtual:');
    assert.match(without, /^Without virtual: .*obem is not virtual.*zilindr::obem/, words);
    assert.doesNotMatch(without, /konus::obem/, words);
    assert.match(withVirtual, /obem is virtual.*konus::obem/, words);
    assert.match(
      compiled,
      /^Without virtual: .*calls zilindr::obem directly.*With virtual: .*calls obem indirectly/,
      compiled,
    );
    await page.close();
  });

  test('after Run again the question waits for that run, and the run with virtual reads its input', async () => {
    const page = await open();
    await runThenTwin(page, 1, '2.5', '4');
    await page.click('#again');
    await expectScreen(page, ['', 'Конус u', 'Введите радиус']);
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById('twin-guess').disabled,
        document.getElementById('twin-result').hidden,
      ]),
      [true, true],
      'nothing of the last run while the new one waits',
    );
    const shown = await runThenTwin(page, 0, '1', '7');
    assert.deepEqual(shown.before.options, [
      'As without virtual: Цилиндр u / Объем 21.9911',
      "As the cone's own group: Конус u / Объем 7.33038",
    ]);
    assert.match(
      shown.verdict,
      /^Not so: with virtual the second group prints “Конус u \/ Объем 7.33038”/,
    );
    const differing = shown.rows
      .filter((row) => row[2] === 'differs')
      .map(([a, b]) => [spoken(a), spoken(b)]);
    assert.deepEqual(differing, [
      ['Цилиндр u', 'Конус u'],
      ['Объем 21.9911', 'Объем 7.33038'],
    ]);
    await page.close();
  });
}
