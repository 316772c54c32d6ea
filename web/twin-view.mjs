// The same run with virtual beside the lesson's. After a run that reached its key wait, the program
// built from the lesson's header made over with virtual (figures-demo-virtual.wasm, fetched only
// then) runs on the bytes that the run read and its key. The student first says what the second
// group will print; then both runs show line by line, the lines that differ marked, each line's
// ties and words in both builds, the words that virtual adds to the header, the objects in memory
// in both builds, and the compiler's message on override without virtual.
import { lessonFacts } from './lesson-facts.mjs';
import { explainLine, outputLines, screenLines } from './lesson.mjs';
import { compiledCall, memoryView } from './memory-view.mjs';
import { runModule } from './module.mjs';
import { addItem, moveWithKeys } from './roving-list.mjs';
import { traceHost } from './trace.mjs';

const lessonProgram = 'figures-demo-traced';
const twinProgram = 'figures-demo-virtual';

const note = document.getElementById('twin-note');
const guess = document.getElementById('twin-guess');
const choices = [...guess.querySelectorAll('input')];
const runButton = document.getElementById('twin-run');
const result = document.getElementById('twin-result');
const verdict = document.getElementById('twin-verdict');
const rows = document.querySelector('#twin-lines tbody');
const words = document.getElementById('twin-words');
const compiledCalls = document.getElementById('twin-call');
const header = document.getElementById('twin-header');
const memory = document.getElementById('twin-memory');
const override = document.getElementById('twin-override');
const check = document.getElementById('twin-check');

async function fetched(name, as) {
  const response = await fetch(name);
  if (!response.ok) {
    throw new Error(`${name}: ${response.status} ${response.statusText}`);
  }
  return response[as]();
}

// The twin's module and tables, and what both builds tell of the objects, fetched once; the
// facts of a build only where the build made them.
let fetching = null;
function twinFiles() {
  fetching ??= Promise.all([
    fetched(`${twinProgram}.wasm`, 'arrayBuffer').then((bytes) => WebAssembly.compile(bytes)),
    fetched(`${twinProgram}.lines.json`, 'json'),
    fetched(`${twinProgram}.header.json`, 'json'),
    fetched(`${lessonProgram}.layout.json`, 'json'),
    fetched(`${twinProgram}.layout.json`, 'json'),
    fetched('figures-demo-override.txt', 'text'),
    lessonFacts.catch(() => null),
    fetched(`${twinProgram}.facts.json`, 'json').catch(() => null),
  ]).then(
    ([module, table, changes, lessonLayout, twinLayout, message, lessonFacts, twinFacts]) => ({
      module,
      table,
      changes,
      lessonLayout,
      twinLayout,
      message,
      lessonFacts,
      twinFacts,
    }),
  );
  fetching.catch(() => (fetching = null)); // the next run asks again
  return fetching;
}

// The twin's records on the lesson's run's input: each read given the bytes that the run's read
// got, then the end of the input, and the key wait the run's key.
async function twinRecords({ module, table }, records, key) {
  const reads = records.filter((record) => record.kind === 'read').map((record) => record.bytes);
  const twin = [];
  const host = {
    readInput: async () => (reads.length > 0 ? reads.shift() : new Uint8Array(0)),
    writeOutput: () => true,
    writeError: () => true,
    nextKeyPress: async () => key,
  };
  await runModule(
    module,
    traceHost(host, table, (event) => twin.push(event)),
  );
  return twin;
}

const texts = (records) => screenLines(records).map(({ text }) => text);
const spoken = (text) => text.trim().replace(/\s+/g, ' ');

// What each build says of a line, by `say(line, facts)`, a sentence or '': nothing without the
// build's facts. The ties of a build's lines are made when a line is first pointed at.
const lineWords = (builds, index, say) =>
  builds
    .flatMap((build) => {
      if (!build.facts) {
        return [];
      }
      build.lines ??= outputLines(build.records, build.facts);
      const said = build.lines[index] ? say(build.lines[index], build.facts) : '';
      return said ? [`${build.title}: ${said}`] : [];
    })
    .join(' ');
const explained = (line, facts) => explainLine(line, facts).words;
const compiled = (line, facts) =>
  line.calls
    .map((call) => compiledCall(call, facts))
    .filter(Boolean)
    .join(' ');

let generation = 0; // the run that the section shows, so that a late twin of an older run is dropped

function showLines(lesson, twin, builds) {
  rows.replaceChildren();
  for (let i = 0; i < Math.max(lesson.length, twin.length); ++i) {
    if (!/\S/.test(lesson[i] ?? '') && !/\S/.test(twin[i] ?? '')) {
      continue;
    }
    const row = document.createElement('tr');
    const differs = lesson[i] !== twin[i];
    row.classList.toggle('differs', differs);
    for (const text of [lesson[i] ?? '', twin[i] ?? '']) {
      const cell = document.createElement('td');
      if (differs) {
        const changed = document.createElement('mark');
        changed.textContent = text;
        cell.append(changed);
      } else {
        cell.textContent = text;
      }
      row.append(cell);
    }
    addItem(rows, row, () => {
      words.textContent = lineWords(builds, i, explained);
      compiledCalls.textContent = lineWords(builds, i, compiled);
    });
  }
}
moveWithKeys(rows);

// The header's changed lines, each numbered as in the lesson's header (an added line not), the
// words added marked.
function showChanges({ file, lines }) {
  const title = document.createElement('p');
  title.textContent = file;
  const code = document.createElement('pre');
  for (const { line, parts } of lines) {
    parts.forEach((pieces, i) => {
      const element = document.createElement('span');
      element.className = 'line';
      element.dataset.line = i === 0 ? line : '';
      for (const { text, added } of pieces) {
        const piece = document.createElement(added ? 'ins' : 'span');
        piece.textContent = text;
        element.append(piece);
      }
      code.append(element);
    });
  }
  header.replaceChildren(title, code);
}

// Ready for the records of a finished run and the key that ended its wait (null if it ended
// otherwise): the twin runs, and the question waits for the student's answer.
export function showTwin(records, key) {
  const shown = ++generation;
  if (!key) {
    note.textContent = 'This run did not reach its key wait, so it is not run again with virtual.';
    return;
  }
  note.textContent = 'Running the same input with virtual…';
  twinFiles()
    .then(async (files) => {
      const twin = await twinRecords(files, records, key);
      if (shown !== generation) {
        return;
      }
      const lesson = texts(records);
      const twinLines = texts(twin);
      const differing = lesson.flatMap((text, i) => (text === twinLines[i] ? [] : [i]));
      const options = [lesson, twinLines].map((lines) =>
        differing.map((i) => spoken(lines[i])).join(' / '),
      );
      choices.forEach((choice, i) => {
        choice.labels[0].querySelector('span').textContent = `: ${options[i]}`;
      });
      guess.disabled = false;
      note.textContent =
        'The program with virtual has run on the same input: say what you expect, then see it.';
      const builds = [
        { title: 'Without virtual', records, facts: files.lessonFacts },
        { title: 'With virtual', records: twin, facts: files.twinFacts },
      ];
      runButton.onclick = () => {
        const chosen = choices.findIndex((choice) => choice.checked);
        verdict.textContent =
          `${chosen === 1 ? 'Right' : 'Not so'}: with virtual the second group prints “${options[1]}”` +
          `, where without it the run printed “${options[0]}”.`;
        showLines(lesson, twinLines, builds);
        words.textContent = compiledCalls.textContent = '';
        words.hidden = compiledCalls.hidden = !builds.some(({ facts }) => facts); // nothing to say without facts
        showChanges(files.changes);
        memory.replaceChildren(
          ...memoryView([
            { title: 'Without virtual', layout: files.lessonLayout },
            { title: 'With virtual', layout: files.twinLayout },
          ]),
        );
        override.textContent = files.message;
        check.hidden = files.message === ''; // the lesson's function is virtual already
        result.hidden = false;
      };
    })
    .catch((error) => {
      if (shown === generation) {
        note.textContent = `The run with virtual could not run: ${error.message}`;
      }
    });
}

// Nothing of the last run while a new one goes on.
export function hideTwin() {
  ++generation;
  note.textContent = 'After the run, the same input runs again here with virtual.';
  guess.disabled = true;
  runButton.disabled = true;
  choices.forEach((choice) => {
    choice.checked = false;
  });
  result.hidden = true;
}

guess.addEventListener(
  'change',
  () => (runButton.disabled = !choices.some((choice) => choice.checked)),
);
