// The trace of the traced module (figures-demo-traced.wasm, web/trace.mjs) for the README's
// session: which call and which bound function each printed line came from, with the lines found
// in the source text here, and the trace following a call that an edited copy of the source moved.
// FIGURES_DEMO_WEB is the web build folder, FIGURES_DEMO_SOURCE the project's source folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process from 'node:process';
import { test } from 'node:test';
import { lineOf } from './page-test-support.mjs';
import { copySourceTree } from './source-copy.mjs';
import { traceRunOnNode } from './trace-run.mjs';

const build = process.env.FIGURES_DEMO_WEB;
const source = process.env.FIGURES_DEMO_SOURCE;

// The lines of figures.cpp from the head of the definition of `name` to its closing brace.
function definition(root, name) {
  const first = lineOf(root, 'lesson/figures.cpp', `${name}() const`);
  const lines = readFileSync(join(root, 'lesson/figures.cpp'), 'utf8').split('\n');
  return [first, lines.indexOf('}', first) + 1];
}

const bytes = (text) => Array.from(new TextEncoder().encode(text));
// The figures' names as code page 866 writes them.
const cone = [0x8a, 0xae, 0xad, 0xe3, 0xe1]; // Конус
const cylinder = [0x96, 0xa8, 0xab, 0xa8, 0xad, 0xa4, 0xe0]; // Цилиндр

// The call from run.cpp that made the `nth` write of `printed`: the calls between that write and
// the one before it whose caller is the run itself.
function callBehind(events, printed, nth) {
  const writes = events.flatMap((event, i) =>
    event.kind === 'write' && JSON.stringify(event.bytes) === JSON.stringify(printed) ? [i] : [],
  );
  assert.ok(writes.length > nth, `write ${nth} of ${printed}`);
  const at = writes[nth];
  const previous = events.slice(0, at).findLastIndex((event) => event.kind === 'write');
  const calls = events
    .slice(previous + 1, at)
    .filter((event) => event.kind === 'call' && event.stack[1]?.file === 'lesson/run.cpp');
  assert.equal(calls.length, 1, `one call from the run before write ${nth} of ${printed}`);
  return { write: events[at], call: calls[0] };
}

// Each printed line, the call in run.cpp that computed it and the function bound to that call.
const session = [
  { printed: cone, nth: 0, call: 'u->imya()', bound: 'konus::imya' },
  { printed: bytes('19.635'), nth: 0, call: 'u->ploshad()', bound: 'okr::ploshad' },
  { printed: bytes('26.1799'), nth: 0, call: 'u->obem()', bound: 'konus::obem' },
  { printed: cylinder, nth: 0, call: 'static_cast<zilindr*>(u)->imya()', bound: 'zilindr::imya' },
  {
    printed: bytes('19.635'),
    nth: 1,
    call: 'static_cast<zilindr*>(u)->ploshad()',
    bound: 'okr::ploshad',
  },
  {
    printed: bytes('78.5398'),
    nth: 0,
    call: 'static_cast<zilindr*>(u)->obem()',
    bound: 'zilindr::obem',
  },
];

// That each line of `cases` was printed by the statement of its call and computed by that call,
// at the column of the member's name, which ran the function bound to it, inside that function's
// definition.
function assertTies(events, root, cases) {
  for (const { printed, nth, call, bound } of cases) {
    const line = lineOf(root, 'lesson/run.cpp', call);
    const text = readFileSync(join(root, 'lesson/run.cpp'), 'utf8').split('\n')[line - 1];
    const column = text.indexOf(call) + call.lastIndexOf('->') + 3;
    const tie = callBehind(events, printed, nth);
    assert.ok(
      tie.write.stack.some((frame) => frame.file === 'lesson/run.cpp' && frame.line === line),
      `${call}: the write's stack holds run.cpp:${line}`,
    );
    assert.deepEqual(
      tie.call.stack[1],
      { file: 'lesson/run.cpp', line, column, function: 'demo::run()' },
      call,
    );
    assert.equal(tie.call.function, `figures::${bound}() const`, call);
    const [first, last] = definition(root, bound);
    const { file, line: inside } = tie.call.stack[0];
    assert.ok(
      file === 'lesson/figures.cpp' && first <= inside && inside <= last,
      `${bound} runs at figures.cpp:${inside}, inside lines ${first} to ${last}`,
    );
  }
}

test("the README's session: each printed line tied to its call and the function bound to it", async () => {
  assertTies(await traceRunOnNode(build, '2.5\n4\n'), source, session);
});

test("every call of the figures' functions is told once, in the order of the run", async () => {
  const events = await traceRunOnNode(build, '2.5\n4\n');
  const calls = events
    .filter((event) => event.kind === 'call')
    .map(({ function: called, stack }) => `${stack[1].function} -> ${called}`);
  // vvod waits for the input, and the module is rewound into it: still one call. Each obem
  // computes its base area with ploshad.
  assert.deepEqual(calls, [
    'demo::run() -> figures::konus::imya() const',
    'demo::run() -> figures::zilindr::vvod()',
    'demo::run() -> figures::okr::ploshad() const',
    'demo::run() -> figures::konus::obem() const',
    'figures::konus::obem() const -> figures::okr::ploshad() const',
    'demo::run() -> figures::zilindr::imya() const',
    'demo::run() -> figures::okr::ploshad() const',
    'demo::run() -> figures::zilindr::obem() const',
    'figures::zilindr::obem() const -> figures::okr::ploshad() const',
  ]);
});

test("each read of standard input: what it got, with the stack of vvod's read_number, where the facts have it", async () => {
  const events = await traceRunOnNode(build, ['2.5\n', '4\n']);
  const facts = JSON.parse(readFileSync(join(build, 'figures-demo-traced.facts.json')));
  const vvod = lineOf(source, 'lesson/run.cpp', 'u->vvod()');
  const reads = events.flatMap((event, i) =>
    event.kind === 'read' ? [{ event, before: events[i - 1] }] : [],
  );
  assert.deepEqual(
    reads.map(({ event }) => event.bytes),
    [bytes('2.5\n'), bytes('4\n')],
  );
  reads.forEach(({ event, before }, i) => {
    const field = ['r', 'h'][i];
    const call = `reader::read_number(console::standard_input(), ${field})`;
    const line = lineOf(source, 'lesson/vvod.cpp', call);
    const column =
      readFileSync(join(source, 'lesson/vvod.cpp'), 'utf8').split('\n')[line - 1].indexOf(call) + 1;
    assert.deepEqual(
      event.stack.map(({ file, line: at }) => [file, at]),
      [
        ['lesson/vvod.cpp', line],
        ['lesson/run.cpp', vvod],
      ],
      `read ${i}`,
    );
    assert.deepEqual(event.stack[0], {
      file: 'lesson/vvod.cpp',
      line,
      column,
      function: 'figures::zilindr::vvod()',
    });
    assert.equal(event.function, 'figures::zilindr::vvod()');
    assert.ok(
      before.kind === 'write' && before.function === event.function,
      `read ${i} after vvod's prompt`,
    );
    const found = facts.reads.filter(
      (read) => read.file === 'lesson/vvod.cpp' && read.line === line && read.column === column,
    );
    assert.deepEqual(
      found.map(({ into }) => into),
      [field],
      `the facts' read at vvod.cpp:${line}:${column}`,
    );
  });
});

test('a call moved down in an edited copy of run.cpp, and a function in figures.cpp: the trace follows', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'figures-demo-trace-'));
  try {
    copySourceTree(source, copy);
    const moved = 'static_cast<zilindr*>(u)->obem()';
    const edit = (file, before, added) => {
      const lines = readFileSync(join(copy, file), 'utf8').split('\n');
      lines.splice(lineOf(copy, file, before) - 1, 0, ...added);
      writeFileSync(join(copy, file), lines.join('\n'));
    };
    edit('lesson/run.cpp', moved, ['    // moved', '    // down', '']);
    edit('lesson/figures.cpp', 'Extended zilindr::obem() const', ['// moved', '// down', '']);
    assert.equal(
      lineOf(copy, 'lesson/run.cpp', moved),
      lineOf(source, 'lesson/run.cpp', moved) + 3,
    );

    const cmake = process.env.CMAKE_COMMAND ?? 'cmake';
    const folder = join(copy, 'build');
    const quiet = { cwd: copy, stdio: ['ignore', 'ignore', 'inherit'] };
    execFileSync(cmake, ['--preset', 'web', '-B', folder, '-DBUILD_TESTING=OFF'], quiet);
    execFileSync(cmake, ['--build', folder, '--target', 'figures-demo-traced-web'], quiet);

    assertTies(
      await traceRunOnNode(folder, '2.5\n4\n'),
      copy,
      session.filter(({ bound }) => bound === 'zilindr::obem'),
    );
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
});
