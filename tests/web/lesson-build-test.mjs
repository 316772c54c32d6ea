// The lesson's words for the README's session on the build itself: the traced module run under
// Node, its trace read with the facts that the build took from clang and the object code
// (figures-demo-traced.facts.json), by the build's copy of lesson.mjs. FIGURES_DEMO_WEB is the web
// build folder.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import process from 'node:process';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { traceRunOnNode } from './trace-run.mjs';

const build = process.env.FIGURES_DEMO_WEB;
const { explainLine, outputLines, steps } = await import(pathToFileURL(join(build, 'lesson.mjs')));
const facts = JSON.parse(readFileSync(join(build, 'figures-demo-traced.facts.json')));

const bound = (type, to) =>
  `is not virtual, so the call is bound when the program is compiled, by the static type ${type}, to ${to}`;
const cone = ', although the object is a konus.';

// Each printed line of the session, in order, and what its words must say: the input comes in one
// piece, as when it is pasted.
const session = [
  {
    text: 'Конус u',
    says: [`imya ${bound('konus*', 'konus::imya')}.`, 'konus::imya hides the zilindr::imya'],
  },
  {
    text: 'Введите радиус  2.5',
    says: [
      "reads a number for the object's r. 2.5 goes into r. The rest, “4”, stays for the next read.",
    ],
  },
  {
    text: 'Площадь основания 19.635',
    says: [
      `ploshad ${bound('konus*', 'okr::ploshad')}.`,
      'konus declares no ploshad of its own; it inherits okr::ploshad.',
    ],
  },
  {
    text: 'Объем             26.1799',
    says: [`obem ${bound('konus*', 'konus::obem')}.`, 'konus::obem hides the zilindr::obem'],
  },
  { text: 'Цилиндр u', says: [`imya ${bound('zilindr*', 'zilindr::imya')}${cone}`] },
  {
    text: 'Площадь основания 19.635',
    says: [
      `ploshad ${bound('zilindr*', 'okr::ploshad')}${cone}`,
      'zilindr declares no ploshad of its own; it inherits okr::ploshad.',
    ],
  },
  {
    text: 'Объем             78.5398',
    says: [`obem ${bound('zilindr*', 'zilindr::obem')}${cone}`],
  },
];

test("the README's session: each line's words say what bound its call, or where the number went", async () => {
  const records = await traceRunOnNode(build, '2.5\n4\n');
  const explained = outputLines(records, facts)
    .filter((line) => line.calls.length > 0 || line.reads.length > 0)
    .map((line) => ({ text: line.text.trim(), words: explainLine(line, facts).words }));
  assert.deepEqual(
    explained.map((line) => line.text),
    session.map((line) => line.text),
  );
  for (const [i, { says }] of session.entries()) {
    for (const sentence of says) {
      assert.ok(explained[i].words.includes(sentence), `"${sentence}" in: ${explained[i].words}`);
    }
    assert.doesNotMatch(explained[i].words, /virtual, so the object|demo has|demo\*/);
  }
  const all = steps(records, facts);
  assert.equal(all.length, records.length);
  const volume = all.find(
    (step) => step.kind === 'call' && step.words.includes('to zilindr::obem,'),
  );
  assert.deepEqual(
    volume.stack.map((frame) => frame.function),
    ['demo::run', 'zilindr::obem'],
  );
  assert.equal(
    volume.line,
    outputLines(records, facts).findIndex(
      (line) => line.text.trim() === 'Объем             78.5398',
    ),
  );
});
