// The page: the program's traced module run in a terminal of the console's size (fewer columns
// where they would not fit at a readable font), the line that says how it ended, the lesson's
// source beside it, and after the run which call printed each line (lesson-view.mjs).
import { columns, rows } from './console-screen.mjs';
import { cp866Text } from './key-protocol.mjs';
import { keyPress } from './keys.mjs';
import { hideLesson, showLesson } from './lesson-view.mjs';
import { runModule } from './module.mjs';
import { Interrupted, TerminalConsole } from './terminal-console.mjs';
import { attachInput } from './terminal-input.mjs';
import { traceHost } from './trace.mjs';

const largestFont = 15; // px; the terminal's font shrinks below it to fit a narrow screen
const smallestFont = 12; // px, readable on a phone; page.css keeps room for 25 rows of it

// A file fetched from beside the page.
async function fetched(name) {
  const response = await fetch(name);
  if (!response.ok) {
    throw new Error(`${name}: ${response.status} ${response.statusText}`);
  }
  return response;
}
// The module's bytes and its line table: in the one file, inside it (the module as base64);
// otherwise fetched from beside the page.
async function moduleBytes() {
  const embedded = document.getElementById('figures-demo-wasm');
  if (embedded) {
    return Uint8Array.from(atob(embedded.textContent.trim()), (c) => c.charCodeAt(0));
  }
  return (await fetched('figures-demo-traced.wasm')).arrayBuffer();
}
async function lineTable() {
  const embedded = document.getElementById('figures-demo-lines');
  return embedded
    ? JSON.parse(embedded.textContent)
    : (await fetched('figures-demo-traced.lines.json')).json();
}

// Fetched and compiled once, while xterm.js loads and then while the terminal takes keys: the
// traced module, which prints what the plain one does and tells its calls, and its line table.
const module = moduleBytes().then((bytes) => WebAssembly.compile(bytes));
const table = lineTable();

// The run with virtual, loaded only once a run has ended; the one file does not hold it.
const twin = (show) =>
  import('./twin-view.mjs').then(show).catch((error) => {
    document.getElementById('twin-note').textContent =
      `The run with virtual did not load: ${error.message}`;
  });

// xterm.js loads beside this script, in either order; without it the loading line says so.
if (!window.Terminal) {
  await new Promise((resolve) => {
    const script = document.getElementById('xterm-js');
    script.addEventListener('load', resolve);
    script.addEventListener('error', () => {
      document.getElementById('loading').textContent = 'xterm.js, the terminal, did not load.';
    });
  });
}

const box = document.getElementById('terminal');
const terminal = new Terminal({
  cols: columns,
  rows,
  fontSize: largestFont,
  fontFamily: getComputedStyle(document.documentElement).getPropertyValue('--terminal-font').trim(),
  theme: { background: '#000000', foreground: '#c0c0c0' }, // the console's colours
});
terminal.open(box);
document.body.classList.add('terminal-open');

// The font at which the terminal fits its box beside the scroll bar, all its columns and rows.
// Where that font would be too small to read (a phone, a window zoomed in), the font is the
// smallest readable one and the terminal has fewer columns: the program's lines are shorter than
// 40, and the console wraps a longer typed line at its width, so nothing needs panning.
function fit() {
  const screen = terminal.element.querySelector('.xterm-screen');
  const viewport = terminal.element.querySelector('.xterm-viewport');
  const bar = viewport.offsetWidth - viewport.clientWidth;
  const width = box.clientWidth - 8 - bar; // within the box's padding
  const height = box.clientHeight - 8;
  const cell = () => screen.offsetWidth / terminal.cols;
  let size = terminal.options.fontSize;
  const scale = Math.min(width / (cell() * columns), height / screen.offsetHeight);
  size = Math.max(smallestFont, Math.min(largestFont, Math.floor(size * scale * 4) / 4));
  if (terminal.cols !== columns) {
    terminal.resize(columns, rows);
  }
  for (; size > smallestFont; size -= 0.25) {
    terminal.options.fontSize = size;
    if (screen.offsetWidth <= width && screen.offsetHeight <= height) {
      return;
    }
  }
  terminal.options.fontSize = smallestFont;
  if (screen.offsetWidth > width) {
    terminal.resize(Math.max(1, Math.floor(width / cell())), rows);
  }
}
fit();
new ResizeObserver(fit).observe(box);

const status = document.getElementById('status');
const again = document.getElementById('again');
const source = document.querySelector('.source');
const transcript = document.getElementById('transcript');

// What a screen reader can review of the terminal's field: what it is and how to leave it (the
// instructions), and the line being typed with the cursor's place, before Enter hands it over.
const typedLine = document.getElementById('typed-line');
const named = { ' ': 'a blank', '\t': 'a tab' };
function showLine(characters, cursor) {
  if (!characters || characters.length === 0) {
    typedLine.textContent = characters ? 'The line being typed is empty.' : '';
    return;
  }
  const at =
    cursor === characters.length
      ? 'at its end'
      : `before ${named[characters[cursor]] ?? characters[cursor]}`;
  typedLine.textContent = `The line being typed: ${characters.join('')}, the cursor ${at}.`;
}
terminal.textarea.setAttribute('aria-describedby', 'instructions typed-line');
let terminalConsole = new TerminalConsole(terminal, showLine);
let running = false;

// Every key press and all text typed or pasted on the terminal go to the console's input buffer.
attachInput(
  terminal,
  (key) => terminalConsole.press(key),
  () => terminalConsole.waitsForKey,
);

// Ctrl+. leaves the terminal for the source, the next stop of Tab: the console has no use for it
// (no character and no code in its key table, so that the key wait skips it). Once the run has
// ended, no key reaches the terminal, and Tab goes on as everywhere on the page.
const leaves = (event) =>
  event.ctrlKey && !event.altKey && (event.key === '.' || event.code === 'Period');
for (const type of ['keydown', 'keypress', 'keyup', 'beforeinput', 'input', 'paste']) {
  box.addEventListener(
    type,
    (event) => {
      if (type === 'keydown' && leaves(event)) {
        event.preventDefault();
        event.stopPropagation();
        source.focus();
      } else if (!running) {
        event.stopPropagation();
      }
    },
    true,
  );
}

// An on-screen keyboard covers the window's lower part: while the terminal has the keyboard, the
// page scrolls so that the cursor's row, the line being typed and the program's last lines above
// it, stays in the part of the window still visible.
function keepCursorInView() {
  const visible = window.visualViewport;
  if (!running || !visible || !box.contains(document.activeElement)) {
    return;
  }
  const screen = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
  const row = screen.height / terminal.rows;
  const bottom = screen.top + (terminal.buffer.active.cursorY + 1) * row;
  if (bottom > visible.offsetTop + visible.height) {
    window.scrollBy(0, bottom + row / 2 - (visible.offsetTop + visible.height));
  } else if (bottom - row < visible.offsetTop) {
    window.scrollBy(0, bottom - row - visible.offsetTop);
  }
}
terminal.onCursorMove(keepCursorInView);
window.visualViewport?.addEventListener('resize', keepCursorInView);

// Whether the keys reach the terminal, for the note that says how to give it the keyboard.
box.addEventListener('focusin', () => document.body.classList.add('terminal-focused'));
box.addEventListener('focusout', () => document.body.classList.remove('terminal-focused'));
// A tap focuses the terminal within the touch's own handling, which opens the on-screen keyboard.
box.addEventListener('touchend', () => running && terminal.focus());

// What a screen reader announces: each line of the program's output once, as it completes, and
// the line that is still open (a prompt) as soon as the program waits for input.
let open = ''; // the text of the line not yet ended
let announced = 0; // how much of it the transcript has
function announce(text) {
  if (/\S/.test(text)) {
    const line = document.createElement('p');
    line.textContent = text.trim();
    transcript.append(line);
  }
}
function hear(bytes) {
  const lines = (open + cp866Text(bytes).replaceAll('\r', '')).split('\n');
  open = lines.pop();
  for (const line of lines) {
    announce(line.slice(announced));
    announced = 0;
  }
}
function announceOpenLine() {
  announce(open.slice(announced));
  announced = open.length;
}

// Keys typed before the terminal existed, in order, and from now on the terminal's own. It takes
// the keyboard unless the student has chosen another control meanwhile: its box, where a Tab
// before it existed went, hands the keyboard on, and is no Tab stop of its own any more.
document.removeEventListener('keydown', window.keepEarlyKey);
for (const event of window.earlyKeys) {
  terminalConsole.press(keyPress(event));
}
if (document.activeElement === document.body || document.activeElement === box) {
  terminal.focus();
}
box.removeAttribute('tabindex');

// The terminal's field takes keys only while a run lasts. Once it has ended, the field is read-only
// (a tap opens no on-screen keyboard) and out of the Tab order; the focus stays where it is, so
// that the key that ended the run, its repeats and the keys typed ahead of it end there too,
// rather than on "Run again", which would start a new run and wipe this one's output and lesson.
function takeKeys(taking) {
  terminal.textarea.readOnly = !taking;
  terminal.textarea.tabIndex = taking ? 0 : -1;
}

async function run() {
  status.textContent = '';
  again.hidden = true;
  running = true;
  takeKeys(true);
  document.body.classList.add('running');
  const records = []; // the trace's events, its reads with what each read got among them
  let key = null; // the key that ended the wait, for the run with virtual
  try {
    const host = {
      readInput: (size) => {
        announceOpenLine();
        return terminalConsole.readInput(size);
      },
      writeOutput: (bytes) => {
        hear(bytes);
        return terminalConsole.writeOutput(bytes);
      },
      writeError: (bytes) => {
        hear(bytes);
        return terminalConsole.writeOutput(bytes); // the console shows both streams
      },
      nextKeyPress: async () => {
        announceOpenLine();
        key = await terminalConsole.nextKeyPress();
        return key;
      },
    };
    const code = await runModule(
      await module,
      traceHost(host, await table, (event) => records.push(event)),
    );
    status.textContent = `The program ended with status ${code}`;
  } catch (error) {
    status.textContent =
      error instanceof Interrupted
        ? 'The program was ended by Ctrl+C'
        : `The program failed: ${error}`;
  }
  announceOpenLine();
  running = false;
  takeKeys(false);
  document.body.classList.remove('running');
  showLesson(records, terminal);
  twin((view) => view.showTwin(records, key));
  again.hidden = false;
}

again.addEventListener('click', () => {
  terminal.reset();
  terminalConsole = new TerminalConsole(terminal, showLine); // no key of the last run is left for this one
  transcript.replaceChildren();
  hideLesson();
  twin((view) => view.hideTwin());
  open = '';
  announced = 0;
  terminal.focus();
  run();
});

run();
