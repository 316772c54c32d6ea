// The lesson in the page, after a traced run: the output's lines, each of which marks in the
// source what printed it when pointed at, focused or tapped, and the run stepped through with Back
// and Forward or the arrow keys, the terminal showing the output up to the step.
import { explainLine, outputLines, screenLines, steps } from './lesson.mjs';

const sourcePane = document.querySelector('.source');
const list = document.getElementById('output-lines');
const explanation = document.getElementById('explanation');
const excerpt = document.getElementById('excerpt');
const stepButton = document.getElementById('step');
const back = document.getElementById('back');
const forward = document.getElementById('forward');
const files = [...sourcePane.querySelectorAll('code[data-source]')].map((code) => code.dataset.source);
const lineElement = (file, line) =>
  sourcePane.querySelector(`code[data-source="${file}"] > .line[data-line="${line}"]`);
const source = (file, line) => lineElement(file, line)?.textContent;

// The lines that a mark covers: a bound function's whole definition, from its head (above the
// brace where the function starts) to its closing brace.
function marked({ file, line, as }) {
  const first = lineElement(file, line);
  const covered = first ? [first] : [];
  if (as === 'bound' && first?.textContent.trim() === '{' && first.previousElementSibling) {
    covered.unshift(first.previousElementSibling);
  }
  if (as === 'bound') {
    for (let next = first?.nextElementSibling; next && covered.at(-1).textContent !== '}';
         next = next.nextElementSibling) {
      covered.push(next);
    }
  }
  return covered;
}

// Shows `marks` in the source, the first of them scrolled into the source's own box, and `words`.
function show({ marks, words }) {
  for (const element of sourcePane.querySelectorAll('.line[data-mark]')) {
    element.removeAttribute('data-mark');
  }
  for (const mark of marks) {
    for (const element of marked(mark)) {
      element.dataset.mark = element.dataset.mark ? `${element.dataset.mark} ${mark.as}` : mark.as;
    }
  }
  const first = marks.length > 0 && lineElement(marks[0].file, marks[0].line);
  if (first) {
    const pane = sourcePane.getBoundingClientRect();
    const at = first.getBoundingClientRect();
    if (at.top < pane.top || at.bottom > pane.bottom) { // the page itself does not scroll
      sourcePane.scrollTop += at.top - pane.top - pane.height / 3;
    }
  }
  explanation.textContent = words;
  // The function that ran, copied beside the words, since the source's box rarely shows it
  // together with the call.
  const bound = marks.find((mark) => mark.as === 'bound' && lineElement(mark.file, mark.line));
  excerpt.replaceChildren();
  excerpt.hidden = !bound;
  if (bound) {
    const file = document.createElement('p');
    file.textContent = bound.file;
    const code = document.createElement('pre');
    code.append(...marked(bound).map((line) => line.cloneNode(true)));
    excerpt.append(file, code);
  }
}

let explainers = []; // for each line of the output that is not blank, what shows its ties

// The output's lines as items of the list, each explained when pointed at, focused or tapped.
// The list is one stop of Tab, at the line last focused; the arrows move between its lines.
function listLines(records) {
  list.replaceChildren();
  explainers = [];
  for (const [index, line] of outputLines(records, files).entries()) {
    if (!/\S/.test(line.text)) {
      continue;
    }
    const item = document.createElement('li');
    item.textContent = line.text;
    item.tabIndex = list.children.length === 0 ? 0 : -1;
    const explain = () => show(explainLine(line, files, source));
    explainers[index] = explain;
    item.addEventListener('pointerenter', explain);
    item.addEventListener('click', explain);
    item.addEventListener('focus', () => {
      for (const other of list.children) {
        other.tabIndex = other === item ? 0 : -1;
      }
      explain();
    });
    list.append(item);
  }
}
list.addEventListener('keydown', (event) => {
  const items = [...list.children];
  const at = items.indexOf(document.activeElement);
  const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[event.key];
  if (at >= 0 && to !== undefined && !event.altKey && !event.ctrlKey && !event.metaKey) {
    items[Math.max(0, Math.min(items.length - 1, to))].focus();
    event.preventDefault();
  }
});

let current = null; // the steps and the one shown, while the run is stepped through

function goTo(index) {
  const { all, terminal } = current;
  current.index = Math.max(0, Math.min(all.length - 1, index));
  const step = all[current.index];
  back.disabled = current.index === 0;
  forward.disabled = current.index === all.length - 1;
  if (document.activeElement.disabled) { // at an end: the keyboard stays on the step buttons
    (forward.disabled ? back : forward).focus();
  }
  // Cleared within the terminal's queue of writes, after those of the steps before.
  const clear = '\x1b[H\x1b[2J\x1b[3J';
  terminal.write(clear + screenLines(current.records, step.end).map(({ text }) => text).join('\r\n'));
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
  if (event.type === 'click' || line !== pointedLine) { // moving along a row says it once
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
export function showLesson(records, terminal) {
  listLines(records);
  current = { all: steps(records, files, source), records, terminal, index: -1 };
  stepButton.disabled = current.all.length === 0;
  explanation.textContent = '';
}

// Nothing to show while a new run goes on.
export function hideLesson() {
  current = null;
  list.replaceChildren();
  explanation.textContent = '';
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
