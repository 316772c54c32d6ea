// The run with virtual (figures-demo-virtual.wasm, the lesson's header made over with its hidden
// functions virtual) against the lesson's own traced run, on the same input under Node: the twin
// prints the same lines but the second group's name and volume, which are the cone's, since the
// calls through the zilindr pointer now reach konus's functions. FIGURES_DEMO_WEB is the web build
// folder.
import assert from 'node:assert/strict';
import process from 'node:process';
import { test } from 'node:test';
import { traceRunOnNode } from './trace-run.mjs';

const build = process.env.FIGURES_DEMO_WEB;

// The printed lines of a run's writes.
const printed = (events) =>
  new TextDecoder('ibm866')
    .decode(
      Uint8Array.from(
        events.filter((event) => event.kind === 'write').flatMap((event) => event.bytes),
      ),
    )
    .replaceAll('\r', '')
    .split('\n');

// The volumes, as the program prints them, of the rounded results in the figures' own table of
// dimensions: the cone's, then the cylinder's.
const dimensions = [
  { input: '2.5\n4\n', cone: '26.1799', cylinder: '78.5398' },
  { input: '1\n7\n', cone: '7.33038', cylinder: '21.9911' },
  { input: '2 3\n', cone: '12.5664', cylinder: '37.6991' },
  { input: '10\n10\n', cone: '1047.2', cylinder: '3141.59' },
];
const volume = (number) => `\tОбъем             ${number}`;

test("with virtual the run differs in exactly the second group's name and volume, the cone's", async () => {
  for (const { input, cone, cylinder } of dimensions) {
    const lesson = printed(await traceRunOnNode(build, input));
    const twin = printed(await traceRunOnNode(build, input, 'figures-demo-virtual'));
    const second = lesson.indexOf('Рассмотрим u как указатель на цилиндр');
    assert.ok(second > 0, input);
    assert.equal(twin.length, lesson.length, input);
    const differing = lesson.flatMap((line, i) => (line === twin[i] ? [] : [[line, twin[i]]]));
    assert.deepEqual(
      differing,
      [
        ['Цилиндр u', 'Конус u'],
        [volume(cylinder), volume(cone)],
      ],
      input,
    );
    assert.deepEqual(
      lesson
        .slice(second)
        .filter((line) => line.startsWith('Цилиндр') || line.startsWith('\tОбъем')),
      ['Цилиндр u', volume(cylinder)],
      input,
    );
    assert.ok(
      twin.indexOf(volume(cone)) < second && twin.lastIndexOf(volume(cone)) > second,
      input,
    );
  }
});

// The functions that the run's calls of imya and obem reached, in order, each with the line of the
// run that called it.
const reached = (events) =>
  events
    .filter(
      (event) =>
        event.kind === 'call' &&
        event.stack[1]?.file === 'lesson/run.cpp' &&
        /::(imya|obem)\(/.test(event.function),
    )
    .map((event) => [event.stack[1].line, event.function]);

test("with virtual the calls through the zilindr pointer reach konus's functions, from the same lines", async () => {
  const lesson = reached(await traceRunOnNode(build, '2.5\n4\n'));
  const twin = reached(await traceRunOnNode(build, '2.5\n4\n', 'figures-demo-virtual'));
  const bound = (list) => list.map(([, called]) => called.replace(/^figures::(\w+::\w+).*$/, '$1'));
  assert.deepEqual(bound(lesson), ['konus::imya', 'konus::obem', 'zilindr::imya', 'zilindr::obem']);
  assert.deepEqual(bound(twin), ['konus::imya', 'konus::obem', 'konus::imya', 'konus::obem']);
  assert.deepEqual(
    twin.map(([line]) => line),
    lesson.map(([line]) => line),
  );
});
