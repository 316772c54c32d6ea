// The page: the program's module run in a terminal of 80 columns and 25 rows, the line that says
// how it ended, and the lesson's source beside it.
import { runModule } from './module.mjs';
import { Interrupted, TerminalConsole } from './terminal-console.mjs';
import { attachInput } from './terminal-input.mjs';

const columns = 80;
const rows = 25;

// Fetched and compiled once, while the terminal already takes keys.
const module = fetch('figures-demo.wasm')
  .then((response) => {
    if (!response.ok) {
      throw new Error(`figures-demo.wasm: ${response.status} ${response.statusText}`);
    }
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

const terminal = new Terminal({
  cols: columns,
  rows,
  screenReaderMode: true, // the screen's text as rows of the page, for screen readers
  fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, monospace',
  theme: { background: '#000000', foreground: '#c0c0c0' }, // the console's colours
});
terminal.open(document.getElementById('terminal'));
terminal.focus();

const status = document.getElementById('status');
const again = document.getElementById('again');
let terminalConsole = new TerminalConsole(terminal);

// Every key press and all text typed or pasted on the terminal go to the console's input buffer.
attachInput(terminal, (key) => terminalConsole.press(key));

async function run() {
  status.textContent = '';
  again.hidden = true;
  try {
    const code = await runModule(await module, {
      readInput: (size) => terminalConsole.readInput(size),
      writeOutput: (bytes) => terminalConsole.writeOutput(bytes),
      writeError: (bytes) => terminalConsole.writeOutput(bytes), // the console shows both streams
      nextKeyPress: () => terminalConsole.nextKeyPress(),
    });
    status.textContent = `The program ended with status ${code}`;
  } catch (error) {
    status.textContent = error instanceof Interrupted ? 'The program was ended by Ctrl+C'
                                                      : `The program failed: ${error}`;
  }
  again.hidden = false;
}

again.addEventListener('click', () => {
  terminal.reset();
  terminalConsole = new TerminalConsole(terminal); // no key of the last run is left for this one
  terminal.focus();
  run();
});

for (const code of document.querySelectorAll('code[data-source]')) {
  fetch(`source/${code.dataset.source}`)
    .then((response) => response.text())
    .then((text) => (code.textContent = text));
}

run();
