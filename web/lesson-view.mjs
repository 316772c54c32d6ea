// The lesson in the page, after a traced run: the output's lines, each of which marks in the
// source what printed it when pointed at, focused or tapped, and the run stepped through with Back
// and Forward or the arrow keys, the terminal showing the output up to the step, the step's line
// marked in the list and the calls under way shown above it.
import { showIdea } from './idea-view.mjs';
import { explainLine, outputLines, screenLines, steps } from './lesson.mjs';
import { lessonFacts } from './lesson-facts.mjs';
import { addItem, moveWithKeys } from './roving-list.mjs';

lessonFacts.then(showIdea);

const sourcePane = document.querySelector('.source');
const list = document.getElementById('output-lines');
const explanation = document.getElementById('explanation');
const callStack = document.getElementById('call-stack');
const excerpt = document.getElementById('excerpt');
const stepButton = document.getElementById('step');
const back = document.getElementById('back');
const forward = document.getElementById('forward');
const hint = [...explanation.childNodes]; // what the words' place says before a line is pointed at
const lineElement = (file, line) =>
  sourcePane.querySelector(`code[data-source="${file}"] > .line[data-line="${line}"]`);

// The source's lines that a mark covers: its line, or for a function from its first line to its
// last.
function covered({ file, line, last = line }) {
  const lines = [];
  for (let at = line; at <= last; ++at) {
    const element = lineElement(file, at);
    if (element) {
      lines.push(element);
    }
  }
  return lines;
}

// Scrolls `element` into the middle third of its own scrolling `box`, if it is out of it; the
// page itself does not scroll.
function reveal(element, box) {
  const outer = box.getBoundingClientRect();
  const at = element.getBoundingClientRect();
  if (at.top < outer.top || at.bottom > outer.bottom) {
    box.scrollTop += at.top - outer.top - outer.height / 3;
  }
}

// The calls under way, outermost first; none outside a step, where their room stays.
function showStack(stack = []) {
  callStack.replaceChildren(
    ...stack.map(({ function: name, file, line }) => {
      const item = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = name;
      item.append(code, file ? ` ${file} line ${line}` : '');
      return item;
    }),
  );
}

// Shows `marks` in the source, the first of them scrolled into the source's own box, and `words`.
function show({ marks, words, stack }) {
  for (const element of sourcePane.querySelectorAll('.line[data-mark]')) {
    element.removeAttribute('data-mark');
  }
  for (const mark of marks) {
    for (const element of covered(mark)) {
      element.dataset.mark = element.dataset.mark ? `${element.dataset.mark} ${mark.as}` : mark.as;
    }
  }
  const first = marks.length > 0 && lineElement(marks[0].file, marks[0].line);
  if (first) {
    reveal(first, sourcePane);
  }
  if (!words) {
    explanation.replaceChildren(...hint);
  } else if (explanation.textContent !== words) {
    // a live region: said again only when it changes
    explanation.textContent = words;
  }
  showStack(stack);
  // The function that ran, copied beside the words, since the source's box rarely shows it
  // together with the call.
  const bound = marks.find((mark) => mark.as === 'bound' && covered(mark).length > 0);
  excerpt.replaceChildren();
  excerpt.hidden = !bound;
  if (bound) {
    const file = document.createElement('p');
    file.textContent = bound.file;
    const code = document.createElement('pre');
    code.append(...covered(bound).map((line) => line.cloneNode(true)));
    excerpt.append(file, code);
  }
}

let items = []; // for each line of the output, its item in the list, if it is not blank
let explainers = []; // and what shows its ties

// The output's lines as items of the list, each explained when pointed at, focused or tapped.
// The list is one stop of Tab, at the line last focused; the arrows move between its lines.
function listLines(lines, facts) {
  list.replaceChildren();
  items = [];
  explainers = [];
  for (const [index, line] of lines.entries()) {
    if (!/\S/.test(line.text)) {
      continue;
    }
    const item = document.createElement('li');
    item.textContent = line.text;
    const explain = () => show(explainLine(line, facts));
    items[index] = item;
    explainers[index] = explain;
    addItem(list, item, explain);
  }
}
moveWithKeys(list);

// The item of the output's line `index` marked as the current step's, and no other.
function markItem(index) {
  for (const item of list.querySelectorAll('[aria-current]')) {
    item.removeAttribute('aria-current');
  }
  const item = index === null ? undefined : items[index];
  if (item) {
    item.setAttribute('aria-current', 'step');
    reveal(item, list);
  }
}

let current = null; // the run's records and steps, and the step shown (-1 before the first)

function goTo(index) {
  const { all, terminal } = current;
  current.index = Math.max(0, Math.min(all.length - 1, index));
  const step = all[current.index];
  back.disabled = current.index === 0;
  forward.disabled = current.index === all.length - 1;
  if (document.activeElement.disabled) {
    // at an end: the keyboard stays on the step buttons
    (forward.disabled ? back : forward).focus();
  }
  // Cleared within the terminal's queue of writes, after those of the steps before.
  const clear = '\x1b[H\x1b[2J\x1b[3J';
  terminal.write(
    clear +
      screenLines(current.records, step.end)
        .map(({ text }) => text)
        .join('\r\n'),
  );
  markItem(step.line);
  show(step);
}

// The terminal's rows can be pointed at as well, after the run: the row under the pointer is one
// of the output's lines, counted from the buffer's top, where a wrapped line goes on over rows.
function pointAtTerminal(event) {
  if (!current) {
    return;
  }
  const { terminal } = current;
  const box = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
  const row = Math.floor((event.clientY - box.top) / (box.height / terminal.rows));
  const buffer = terminal.buffer.active;
  if (row < 0 || row >= terminal.rows || buffer.viewportY + row >= buffer.length) {
    return;
  }
  let line = -1;
  for (let y = 0; y <= buffer.viewportY + row; ++y) {
    line += buffer.getLine(y).isWrapped ? 0 : 1;
  }
  if (event.type === 'click' || line !== pointedLine) {
    // moving along a row says it once
    pointedLine = line;
    explainers[line]?.();
  }
}
let pointedLine = null;
for (const type of ['pointermove', 'click']) {
  document.getElementById('terminal').addEventListener(type, pointAtTerminal);
}
document.getElementById('terminal').addEventListener('pointerleave', () => (pointedLine = null));

// Ready for the records of a finished run on `terminal`: the lines, and the stepping.
export async function showLesson(records, terminal) {
  const facts = await lessonFacts;
  listLines(outputLines(records, facts), facts);
  current = { all: steps(records, facts), records, terminal, index: -1 };
  stepButton.disabled = current.all.length === 0;
  show({ marks: [], words: '' });
}

// Nothing to show while a new run goes on.
export function hideLesson() {
  current = null;
  list.replaceChildren();
  items = [];
  explainers = [];
  stepButton.disabled = back.disabled = forward.disabled = true;
  show({ marks: [], words: '' });
}

stepButton.addEventListener('click', () => {
  goTo(0);
  forward.focus();
});
back.addEventListener('click', () => goTo(current.index - 1));
forward.addEventListener('click', () => goTo(current.index + 1));
// The arrow keys step while the keyboard is on the step buttons; Home and End go to the ends.
document.querySelector('.steps').addEventListener('keydown', (event) => {
  const moves = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
  if (!current || current.index < 0 || event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  if (event.key in moves) {
    goTo(current.index + moves[event.key]);
  } else if (event.key === 'Home' || event.key === 'End') {
    goTo(event.key === 'Home' ? 0 : current.all.length - 1);
  } else {
    return;
  }
  event.preventDefault();
});
