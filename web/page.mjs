// The page: the program's traced module run in a terminal of 80 columns and 25 rows, the line
// that says how it ended, the lesson's source beside it, and after the run which call printed
// each line (lesson-view.mjs).
import { keyPress } from './keys.mjs';
import { hideLesson, showLesson } from './lesson-view.mjs';
import { runModule } from './module.mjs';
import { Interrupted, TerminalConsole } from './terminal-console.mjs';
import { attachInput } from './terminal-input.mjs';
import { traceHost } from './trace.mjs';

const columns = 80;
const rows = 25;
const largest_font = 15; // px; the terminal's font shrinks below it to fit a narrow screen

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
  return embedded ? JSON.parse(embedded.textContent) : (await fetched('figures-demo-traced.lines.json')).json();
}

// Fetched and compiled once, while xterm.js loads and then while the terminal takes keys: the
// traced module, which prints what the plain one does and tells its calls, and its line table.
const module = moduleBytes().then((bytes) => WebAssembly.compile(bytes));
const table = lineTable();

// The run with virtual, loaded only once a run has ended; the one file does not hold it.
const twin = (show) => import('./twin-view.mjs').then(show).catch((error) => {
  document.getElementById('twin-note').textContent = `The run with virtual did not load: ${error.message}`;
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
  fontSize: largest_font,
  fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, monospace',
  theme: { background: '#000000', foreground: '#c0c0c0' }, // the console's colours
});
terminal.open(box);
document.body.classList.add('terminal-open');
window.terminal = terminal; // for the page's tests, which read the screen from its buffer

// The font at which the terminal fits its box beside the scroll bar, all 80 columns and 25 rows.
function fit() {
  const screen = terminal.element.querySelector('.xterm-screen');
  const viewport = terminal.element.querySelector('.xterm-viewport');
  const bar = viewport.offsetWidth - viewport.clientWidth;
  const width = box.clientWidth - 8 - bar; // within the box's padding
  const height = box.clientHeight - 8;
  let size = terminal.options.fontSize;
  const scale = Math.min(width / screen.offsetWidth, height / screen.offsetHeight);
  size = Math.min(largest_font, Math.floor(size * scale * 4) / 4);
  for (; size > 4; size -= 0.25) {
    terminal.options.fontSize = size;
    if (screen.offsetWidth <= width && screen.offsetHeight <= height) {
      break;
    }
  }
}
fit();
new ResizeObserver(fit).observe(box);

const status = document.getElementById('status');
const again = document.getElementById('again');
const source = document.querySelector('.source');
const transcript = document.getElementById('transcript');
let terminalConsole = new TerminalConsole(terminal);
let running = false;

// Every key press and all text typed or pasted on the terminal go to the console's input buffer.
attachInput(terminal, (key) => terminalConsole.press(key));

// Ctrl+. leaves the terminal for the source, the next stop of Tab: the console has no use for it
// (no character and no code in its key table, so that the key wait skips it). Once the run has
// ended, no key reaches the terminal, and Tab goes on as everywhere on the page.
const leaves = (event) => event.ctrlKey && !event.altKey && (event.key === '.' || event.code === 'Period');
for (const type of ['keydown', 'keypress', 'keyup', 'beforeinput', 'input', 'paste']) {
  box.addEventListener(type, (event) => {
    if (type === 'keydown' && leaves(event)) {
      event.preventDefault();
      event.stopPropagation();
      source.focus();
    } else if (!running) {
      event.stopPropagation();
    }
  }, true);
}

// Whether the keys reach the terminal, for the note that says how to give it the keyboard.
box.addEventListener('focusin', () => document.body.classList.add('terminal-focused'));
box.addEventListener('focusout', () => document.body.classList.remove('terminal-focused'));
// A tap focuses the terminal within the touch's own handling, which opens the on-screen keyboard.
box.addEventListener('touchend', () => running && terminal.focus());

// What a screen reader announces: each line of the program's output once, as it completes, and
// the line that is still open (a prompt) as soon as the program waits for input.
const decoder = new TextDecoder('ibm866');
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
  const lines = (open + decoder.decode(bytes, { stream: true }).replaceAll('\r', '')).split('\n');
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

// Keys typed before the terminal existed, in order, and from now on the terminal's own.
document.removeEventListener('keydown', window.keepEarlyKey);
for (const event of window.earlyKeys) {
  terminalConsole.press(keyPress(event));
}
if (document.activeElement === document.body) {
  terminal.focus();
}

async function run() {
  status.textContent = '';
  again.hidden = true;
  running = true;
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
    const code = await runModule(await module, traceHost(host, await table, (event) => records.push(event)));
    status.textContent = `The program ended with status ${code}`;
  } catch (error) {
    status.textContent = error instanceof Interrupted ? 'The program was ended by Ctrl+C'
                                                      : `The program failed: ${error}`;
  }
  announceOpenLine();
  running = false;
  document.body.classList.remove('running');
  showLesson(records, terminal);
  twin((view) => view.showTwin(records, key));
  again.hidden = false;
  again.focus();
}

again.addEventListener('click', () => {
  terminal.reset();
  terminalConsole = new TerminalConsole(terminal); // no key of the last run is left for this one
  transcript.replaceChildren();
  hideLesson();
  twin((view) => view.hideTwin());
  open = '';
  announced = 0;
  terminal.focus();
  run();
});

run();
