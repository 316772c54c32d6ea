// The page's console (terminal-console.mjs) in xterm.js's headless terminal, of the version that
// the page runs, fed the console key events that keys.mjs makes of browser keys and text: the
// echo, the line editing, the bytes that the program receives, the key wait and Ctrl+C, each
// against a line editor written here, a list of typed characters and a cursor.
// Usage: FIGURES_DEMO_WEB=build-web [FIGURES_DEMO_SEED=n] node --test console-test.mjs
import { createRequire } from 'node:module';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Interrupted, TerminalConsole } from '../../web/terminal-console.mjs';
import { keyPress, textKeyPresses } from '../../web/keys.mjs';

// The build's npm install holds the headless terminal and fast-check, beside xterm.js.
const require = createRequire(`${process.env.FIGURES_DEMO_WEB}/web/`);
const { Terminal } = require('@xterm/headless');
const fc = require('fast-check');

const columns = 80;
const rows = 25;

// The code page 866 bytes of the characters that the tests type, written out by hand.
const cp866 = new Map([
  ['П', 0x8f],
  ['р', 0xe0],
  ['Ж', 0x86],
  ['ж', 0xa6],
  ['ё', 0xf1],
  ['Ё', 0xf0],
  ['│', 0xb3],
  ['В', 0x82],
  ['в', 0xa2],
  ['е', 0xa5],
  ['д', 0xa4],
  ['и', 0xa8],
  ['т', 0xe2],
  ['а', 0xa0],
  ['у', 0xe3],
  ['с', 0xe1],
  ['К', 0x8a],
  ['о', 0xae],
  ['н', 0xad],
]);
const bytesOf = (text) => [...text].map((c) => cp866.get(c) ?? c.charCodeAt(0));

// The program's radius prompt, as its text-mode output writes it: CR LF, then the prompt.
const prompt = 'Введите радиус  ';
const promptBytes = [
  0x0d, 0x0a, 0x82, 0xa2, 0xa5, 0xa4, 0xa8, 0xe2, 0xa5, 0x20, 0xe0, 0xa0, 0xa4, 0xa8, 0xe3, 0xe1,
  0x20, 0x20,
];

// A browser key event by its name, as the drivers press it: "ArrowLeft", "Control+KeyC".
function event(name) {
  const [modifier, code] = name.includes('+') ? name.split('+') : [undefined, name];
  const key = /^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase() : code;
  return {
    key,
    code,
    ctrlKey: modifier === 'Control',
    altKey: modifier === 'Alt',
    shiftKey: false,
  };
}

// The names of the keys that the tests press; any other string is text typed or pasted.
const named =
  /^((Control|Alt)\+)?(Key[A-Z]|Arrow(Left|Right|Up|Down)|Home|End|Delete|Backspace|Insert|Escape|Enter|F\d+)$/;

// The console key presses of `keys`, each a key's name or text.
const presses = (...keys) =>
  keys.flatMap((key) => (named.test(key) ? [keyPress(event(key))] : textKeyPresses(key).presses));

// A console in a headless terminal of 80 columns and 25 rows, the prompt written.
function start() {
  const terminal = new Terminal({ cols: columns, rows, allowProposedApi: true });
  const shown = [];
  const terminalConsole = new TerminalConsole(terminal, (...line) => shown.push(line));
  terminalConsole.writeOutput(Uint8Array.from(promptBytes));
  const type = (...keys) => {
    for (const key of presses(...keys)) {
      terminalConsole.press(key);
    }
  };
  return { terminal, terminalConsole, type, shown };
}

// Once the console has taken the keys pressed so far and the terminal shows what it drew: twice,
// for a drawing that waits for the terminal once before it writes the line.
async function settled(terminal) {
  for (let i = 0; i < 2; ++i) {
    await new Promise((resolve) => setTimeout(resolve));
    await new Promise((resolve) => terminal.write('', resolve));
  }
}

// The screen's rows without the blanks at their ends and the empty rows below the text.
function screen(terminal) {
  const buffer = terminal.buffer.active;
  const shown = Array.from({ length: rows }, (_, y) =>
    buffer
      .getLine(buffer.baseY + y)
      .translateToString()
      .trimEnd(),
  );
  while (shown.at(-1) === '') {
    shown.pop();
  }
  return shown;
}

// The whole buffer, scrollback included, as lines: the rows of a wrapped line joined, the blanks
// at their ends and the empty rows below the text left out.
function lines(terminal) {
  const buffer = terminal.buffer.active;
  const joined = [];
  for (let y = 0; y < buffer.length; ++y) {
    const line = buffer.getLine(y);
    const text = line.translateToString(!buffer.getLine(y + 1)?.isWrapped);
    if (line.isWrapped) {
      joined[joined.length - 1] += text;
    } else {
      joined.push(text);
    }
  }
  const trimmed = joined.map((text) => text.trimEnd());
  while (trimmed.at(-1) === '') {
    trimmed.pop();
  }
  return trimmed;
}

// The cursor's row in the buffer and its column on the screen: after the last column xterm.js
// keeps it at 80 until the next character, and shows it on the last column.
const cursorOf = (terminal) => {
  const buffer = terminal.buffer.active;
  return { row: buffer.baseY + buffer.cursorY, column: Math.min(buffer.cursorX, columns - 1) };
};

// The line editor that the console should be: the characters typed (each as the byte the program
// gets and what the echo shows), the cursor among them and the insert mode.
class Model {
  typed = [];
  cursor = 0;
  overwrite = false;

  type(byte, shows) {
    this.typed.splice(this.cursor, this.overwrite && this.cursor < this.typed.length ? 1 : 0, {
      byte,
      shows,
    });
    ++this.cursor;
  }

  key(name) {
    switch (name) {
      case 'ArrowLeft':
        this.cursor = Math.max(this.cursor - 1, 0);
        break;
      case 'ArrowRight':
        this.cursor = Math.min(this.cursor + 1, this.typed.length);
        break;
      case 'Home':
        this.cursor = 0;
        break;
      case 'End':
        this.cursor = this.typed.length;
        break;
      case 'Delete':
        this.typed.splice(this.cursor, 1);
        break;
      case 'Backspace':
        this.cursor > 0 && this.typed.splice(--this.cursor, 1);
        break;
      case 'Insert':
        this.overwrite = !this.overwrite;
        break;
      case 'Escape':
        this.typed = [];
        this.cursor = 0;
        break;
      case 'Control+KeyA':
        this.type(1, '^A');
        break;
      case 'Control+KeyZ':
        this.type(26, '^Z');
        break;
      default: // a character; any other key does nothing in the line
        if (!named.test(name)) {
          this.type(bytesOf(name)[0], name);
        }
    }
  }

  // The line as the screen shows it after `before`, the column where each character's cells
  // begin, the end included: a tab as blanks to the next stop of eight.
  shown(before) {
    let text = before;
    const starts = [];
    for (const { byte, shows } of this.typed) {
      starts.push(text.length);
      text += byte === 9 ? ' '.repeat(8 - ((text.length % columns) % 8)) : shows;
    }
    starts.push(text.length);
    return { text, starts };
  }
}

// The keys of each group pressed at once, as a paste or fast typing brings them, then shown: after
// each group the screen, the cursor and its shape are those of the model's line. The model and
// the console, its read still waiting for Enter.
async function typeGroups(groups, name) {
  const { terminal, terminalConsole, type } = start();
  const received = terminalConsole.readInput(1 << 20);
  const model = new Model();
  for (const [i, group] of groups.entries()) {
    for (const keys of group) {
      type(keys);
      for (const key of named.test(keys) ? [keys] : [...keys]) {
        model.key(key);
      }
    }
    await settled(terminal);
    expectLine(terminal, model, `${name}, group ${i}`);
  }
  return { terminal, model, type, received };
}

// Enter hands over the model's bytes, and leaves the whole line on the screen and the cursor at
// the next row's start.
async function expectEnter({ terminal, model, type, received }, name) {
  type('Enter');
  assert.deepEqual(
    [...(await received)],
    [...model.typed.map(({ byte }) => byte), 0x0d, 0x0a],
    name,
  );
  await settled(terminal);
  const { text } = model.shown(prompt);
  assert.deepEqual(lines(terminal), ['', text.trimEnd()], `${name}: after Enter`);
  assert.deepEqual(
    cursorOf(terminal),
    { row: 2 + Math.floor((text.length - 1) / columns), column: 0 },
    `${name}: the cursor after Enter`,
  );
}

// The screen's rows are the rows of 80 cells that the prompt and the line fill; the buffer above
// them holds the rest of the line too, unless the line is taller than the screen and the cursor
// away from its end, as the console's window then follows its cursor.
function expectLine(terminal, model, name) {
  const { text, starts } = model.shown(prompt);
  const cell = starts[model.cursor];
  const atEnd = model.cursor === model.typed.length;
  const filled = [
    '',
    ...Array.from({ length: Math.ceil(text.length / columns) }, (_, i) =>
      text.slice(i * columns, (i + 1) * columns).trimEnd(),
    ),
  ];
  const buffer = terminal.buffer.active;
  assert.deepEqual(
    screen(terminal),
    filled.slice(buffer.baseY, buffer.baseY + rows),
    `${name}: the screen`,
  );
  const shown = lines(terminal);
  if (atEnd || text.length <= rows * columns) {
    assert.deepEqual(shown, ['', text.trimEnd()], `${name}: the whole line`);
  } else {
    assert.equal(shown.length, 2, `${name}: one line after an empty one`);
    assert.ok(text.startsWith(shown[1]), `${name}: the start of the line`);
  }
  const full = atEnd && cell > prompt.length && cell % columns === 0; // stays on its row
  assert.deepEqual(
    cursorOf(terminal),
    {
      row: 1 + Math.floor((full ? cell - 1 : cell) / columns),
      column: full ? columns - 1 : cell % columns,
    },
    `${name}: the cursor`,
  );
  assert.equal(
    terminal.options.cursorStyle,
    model.overwrite ? 'block' : 'underline',
    `${name}: its shape`,
  );
}

test("the headless terminal is of the version of the page's xterm.js", () => {
  assert.equal(
    require('@xterm/headless/package.json').version,
    require('@xterm/xterm/package.json').version,
  );
});

test('typed text is echoed after the prompt and handed over in code page 866 with CR LF', async () => {
  const rowsOf = [
    ['2.5', [0x32, 0x2e, 0x35]],
    ['Жё│ ', [0x86, 0xf1, 0xb3, 0x20]],
    ['', []],
    // A tab goes in as its byte and shows as blanks to the next stop: from column 17 to 24.
    ['1\t2', [0x31, 0x09, 0x32], `${prompt}1       2`],
  ];
  for (const [text, bytes, row = `${prompt}${text}`.trimEnd()] of rowsOf) {
    const { terminal, terminalConsole, type } = start();
    const received = terminalConsole.readInput(100);
    type(text, 'Enter');
    assert.deepEqual([...(await received)], [...bytes, 0x0d, 0x0a], JSON.stringify(text));
    await settled(terminal);
    assert.deepEqual(screen(terminal), ['', row], JSON.stringify(text));
    assert.deepEqual(cursorOf(terminal), { row: 2, column: 0 }, 'Enter moves to the next row');
  }
});

test('Left, Right, Home, End, Delete, Backspace, Insert and Esc edit the line as the console does', async () => {
  // Each row types the radius line 2.5 at last.
  const table = [
    ['3.5', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'Delete', '2'],
    ['.5', 'Home', '2'],
    ['25', 'ArrowLeft', '.', 'End'],
    ['2x.5', 'ArrowLeft', 'ArrowLeft', 'Backspace'],
    ['9.9', 'Home', 'Insert', '2', 'ArrowRight', '5'],
    ['2.', 'Insert', 'Insert', 'Home', 'ArrowRight', 'ArrowRight', '5'],
    [
      '2.5',
      'Home',
      'ArrowRight',
      'ArrowRight',
      'ArrowRight',
      'ArrowRight',
      'Delete',
      'Insert',
      '?',
      'Backspace',
    ],
    ['2.7', 'Backspace', '5'],
    ['99', 'Escape', '2.5'],
    // Backspace and Left at the line's start, and Delete and Right at its end, do nothing.
    ['Backspace', 'ArrowLeft', '2.5', 'Delete', 'ArrowRight'],
    ['2.5', 'Home', 'Backspace', 'ArrowLeft', 'End', 'Delete'],
    // The console's history keys, and Ctrl or Alt with a cursor key, do nothing here.
    [
      '2.',
      'ArrowUp',
      'ArrowDown',
      'F1',
      'F3',
      'Control+Home',
      'Control+ArrowLeft',
      'Alt+Home',
      'Alt+Delete',
      'Control+End',
      '5',
    ],
  ];
  // Each key by itself, as typed, and all at once, as keys typed ahead: the screen as the model's
  // after each.
  for (const keys of table) {
    for (const groups of [keys.map((key) => [key]), [keys]]) {
      const name = `${keys.join(' ')} in ${groups.length} groups`;
      const typed = await typeGroups(groups, name);
      assert.deepEqual(
        typed.model.typed.map(({ byte }) => byte),
        [0x32, 0x2e, 0x35],
        name,
      );
      await expectEnter(typed, name);
    }
  }
});

test('control characters show as ^ and a letter, and go in as their bytes', async () => {
  const { terminal, terminalConsole } = start();
  const received = terminalConsole.readInput(100);
  // Ctrl+A and Ctrl+Z as keys, and DEL, which no key types, pressed as a console event.
  for (const key of [
    ...presses('Control+KeyA', '5', 'Control+KeyZ'),
    { character: 127, virtualKey: 0, controlKeyState: 0 },
    ...presses('Enter'),
  ]) {
    terminalConsole.press(key);
  }
  assert.deepEqual([...(await received)], [1, 0x35, 26, 127, 0x0d, 0x0a]);
  await settled(terminal);
  assert.deepEqual(screen(terminal), ['', `${prompt}^A5^Z^?`]);
});

test(
  'the cursor stands where the next character goes, on the last column of a full row; a line ' +
    'wraps at 80 columns, and one taller than the screen shows the rows around the cursor',
  async () => {
    const length = columns - prompt.length; // fills the prompt's row to its last column
    const digits = '0123456789'.repeat(250); // 32 rows after the prompt
    const table = [
      [[['2.5']], { row: 1, column: prompt.length + 3 }],
      [[['2.5', 'ArrowLeft', 'ArrowLeft']], { row: 1, column: prompt.length + 1 }],
      [[['7'.repeat(length)]], { row: 1, column: columns - 1 }], // not on the next row
      [[['7'.repeat(length), 'ArrowLeft', 'ArrowLeft']], { row: 1, column: columns - 2 }],
      [[['7'.repeat(length)], ['8']], { row: 2, column: 1 }],
      [[['7'.repeat(length)], ['8'], ['Backspace']], { row: 1, column: columns - 1 }],
      [[['7'.repeat(length + 1)], ['ArrowLeft'], ['ArrowLeft']], { row: 1, column: columns - 1 }],
      [[['7'.repeat(length + 1)], ['Home'], ['8']], { row: 1, column: prompt.length + 1 }],
      [[['7'.repeat(length + 1)], ['Home', 'Delete']], { row: 1, column: prompt.length }],
      [[['7'.repeat(length + 2), 'Backspace', 'Backspace']], { row: 1, column: columns - 1 }],
      // A tab to the next stop past the row's end goes on at the next row's start; another before it
      // moves it back onto the row.
      [[['7'.repeat(length - 3), '\t8']], { row: 2, column: 1 }],
      [
        [['7'.repeat(length - 3), '\t8', 'ArrowLeft', 'ArrowLeft']],
        { row: 1, column: columns - 3 },
      ],
      [
        [['7'.repeat(length - 3), '\t8'], ['Home', ...Array(9).fill('Delete')], ['End']],
        { row: 1, column: columns - 7 },
      ],
      // Taller than the screen: the window goes up to the cursor and down again.
      [[[digits], ['Home']], { row: 1, column: prompt.length }],
      [[[digits], ['Home'], ['End']], { row: 32, column: (prompt.length + 2500) % columns }],
      [[[digits], ['Home'], ['5']], { row: 1, column: prompt.length + 1 }],
      [[[digits, 'Home', 'ArrowRight', 'Delete']], { row: 1, column: prompt.length + 1 }],
      [
        [[digits], ['Home'], ['End', 'ArrowLeft']],
        { row: 32, column: (prompt.length + 2499) % columns },
      ],
      // An edit above the screen with the cursor back at the end.
      [
        [[digits], ['Home', 'Delete', 'End']],
        { row: 32, column: (prompt.length + 2499) % columns },
      ],
      [[[digits], [...Array(1000).fill('ArrowLeft')]], { row: 19, column: 76 }],
      [[[digits], ['Home'], [...Array(100).fill('ArrowRight')]], { row: 2, column: 36 }],
      [[[digits], ['Home'], [digits]], { row: 32, column: 36 }],
    ];
    for (const [groups, cursor] of table) {
      const name = groups
        .map((group) =>
          group.map((key) => (named.test(key) ? key : `${key.length} characters`)).join(' '),
        )
        .join(', ');
      const typed = await typeGroups(groups, name);
      assert.deepEqual(cursorOf(typed.terminal), cursor, name);
      await expectEnter(typed, name);
    }
  },
);

test(
  'each line starts with the insert cursor, the whole cell in overwrite mode; an empty line ' +
    'at the first column takes Backspace without touching the row above',
  async () => {
    const { terminal, terminalConsole, type } = start();
    const style = () => terminal.options.cursorStyle;
    assert.equal(style(), 'underline');
    const empty = terminalConsole.readInput(100);
    type('Insert');
    await settled(terminal);
    assert.equal(style(), 'block');
    type('Enter'); // no number yet: the next line starts at the first column
    assert.deepEqual([...(await empty)], [0x0d, 0x0a]);
    await settled(terminal);
    assert.equal(style(), 'underline', 'after Enter');
    const radius = terminalConsole.readInput(100);
    type('Backspace', '2', 'Backspace', 'Backspace', 'Insert');
    await settled(terminal);
    assert.equal(style(), 'block');
    type('999', 'Home', '2.5', 'Enter'); // typed over in overwrite mode
    assert.deepEqual([...(await radius)], [0x32, 0x2e, 0x35, 0x0d, 0x0a]);
    terminalConsole.readInput(100);
    await settled(terminal);
    assert.equal(style(), 'underline', 'the next line starts in insert mode');
    assert.deepEqual(screen(terminal), ['', prompt.trimEnd(), '2.5']);
  },
);

test('a read takes the line in pieces of its size, and only then waits for the next line', async () => {
  const { terminal, terminalConsole, type } = start();
  const first = terminalConsole.readInput(2);
  type('2.5', 'Enter');
  assert.deepEqual([...(await first)], [0x32, 0x2e]);
  assert.deepEqual([...(await terminalConsole.readInput(2))], [0x35, 0x0d]);
  assert.deepEqual([...(await terminalConsole.readInput(2))], [0x0a]);
  let next = null;
  terminalConsole.readInput(100).then((bytes) => (next = [...bytes]));
  await settled(terminal);
  assert.equal(next, null, 'the next read waits for a line');
  type('4', 'Enter');
  await settled(terminal);
  assert.deepEqual(next, [0x34, 0x0d, 0x0a]);
});

test(
  'keys pressed ahead of the reads, as a paste or typing before the run, are kept in order for ' +
    'the lines and the key wait',
  async () => {
    const { terminal, terminalConsole, type } = start();
    type('2.', 'Backspace', '.5\r\n4', 'Enter', 'xyz');
    assert.deepEqual([...(await terminalConsole.readInput(100))], [0x32, 0x2e, 0x35, 0x0d, 0x0a]);
    assert.deepEqual([...(await terminalConsole.readInput(100))], [0x34, 0x0d, 0x0a]);
    assert.equal(terminalConsole.waitsForKey, false);
    assert.deepEqual(await terminalConsole.nextKeyPress(), presses('x')[0]);
    assert.deepEqual(await terminalConsole.nextKeyPress(), presses('y')[0]);
    await settled(terminal);
    assert.deepEqual(screen(terminal), ['', `${prompt}2.5`, '4'], 'the key wait echoes nothing');
  },
);

test('the key wait waits for one key press, whichever: Ctrl+C and Enter are keys there too', async () => {
  for (const key of ['Control+KeyC', 'Enter', 'ArrowUp', 'q']) {
    const { terminal, terminalConsole, type } = start();
    let pressed = null;
    terminalConsole.nextKeyPress().then((press) => (pressed = press));
    await settled(terminal);
    assert.equal(pressed, null, key);
    assert.equal(terminalConsole.waitsForKey, true, key);
    type(key);
    await settled(terminal);
    assert.deepEqual(pressed, presses(key)[0], key);
    assert.equal(terminalConsole.waitsForKey, false, key);
    assert.deepEqual(screen(terminal), ['', prompt.trimEnd()], key);
  }
});

test('Ctrl+C in a line ends the read with ^C after the whole line, whatever the cursor', async () => {
  for (const keys of [['2'], ['25', 'ArrowLeft'], ['25', 'Home', 'Insert'], []]) {
    const { terminal, terminalConsole, type, shown } = start();
    const read = terminalConsole.readInput(100);
    type(...keys, 'Control+KeyC', '4', 'Enter');
    await assert.rejects(read, Interrupted, keys.join(' '));
    await settled(terminal);
    const typed = keys[0] ?? '';
    assert.deepEqual(screen(terminal), ['', `${prompt}${typed}^C`], keys.join(' '));
    assert.deepEqual(shown.at(-1), [null], 'no line is being typed');
  }
});

test('the line being typed is told as its characters and the cursor, and as none after Enter', async () => {
  const { terminal, terminalConsole, type, shown } = start();
  const received = terminalConsole.readInput(100);
  await settled(terminal);
  assert.deepEqual(shown, [[[], 0]]);
  type('ж\t');
  await settled(terminal);
  type('Control+KeyZ', 'Home');
  await settled(terminal);
  type('Enter');
  await received;
  assert.deepEqual(shown, [
    [[], 0],
    [['ж', '\t'], 2],
    [['ж', '\t', '^Z'], 0],
    [['ж', '\t', '^Z'], 3],
    [null],
  ]);
});

test('a line taller than the screen after a line handed over is made anew below all that was shown', async () => {
  const { terminal, terminalConsole, type } = start();
  const radius = terminalConsole.readInput(100);
  type('2.5', 'Enter');
  await radius;
  // The program's height prompt, and what it says of its write.
  const written = terminalConsole.writeOutput(
    Uint8Array.of(
      0x0d,
      0x0a,
      ...Array(8).fill(0x20),
      0xa2,
      0xeb,
      0xe1,
      0xae,
      0xe2,
      0xe3,
      0x20,
      0x20,
    ),
  );
  assert.equal(written, true);
  const height = terminalConsole.readInput(10000);
  const digits = '0123456789'.repeat(250);
  type(digits);
  await settled(terminal);
  type('Home');
  await settled(terminal);
  const line = `        высоту  ${digits}`;
  const filled = [
    '',
    `${prompt}2.5`,
    '',
    ...Array.from({ length: 32 }, (_, i) => line.slice(i * columns, (i + 1) * columns)),
  ];
  const buffer = terminal.buffer.active;
  assert.deepEqual(screen(terminal), filled.slice(buffer.baseY, buffer.baseY + rows));
  assert.deepEqual(cursorOf(terminal), { row: 3, column: 16 });
  assert.deepEqual(lines(terminal).slice(0, 3), filled.slice(0, 3), 'the lines before it');
  type('Enter');
  assert.deepEqual([...(await height)], [...bytesOf(digits), 0x0d, 0x0a]);
});

test('Esc after a line taller than the screen leaves none of it on the screen or above it', async () => {
  const { terminal, terminalConsole, type } = start();
  const received = terminalConsole.readInput(10000);
  type('7'.repeat(2500)); // pasted at once
  await settled(terminal);
  // The line fills 32 rows after its prompt's 16 columns: the screen shows its last 25.
  assert.deepEqual(
    screen(terminal),
    Array(rows)
      .fill('7'.repeat(columns))
      .with(-1, '7'.repeat((16 + 2500) % columns)),
  );
  type('Escape', '2.5', 'Enter');
  assert.deepEqual([...(await received)], [0x32, 0x2e, 0x35, 0x0d, 0x0a]);
  await settled(terminal);
  assert.deepEqual(screen(terminal), ['', `${prompt}2.5`]);
  assert.equal(terminal.buffer.active.length - rows, 0, 'nothing has scrolled off');
});

// Random edits, in groups of key presses that the console takes together, checked as the table's
// are. fast-check shrinks a failing run to a short one and prints its seed.
test('random edits: the line on the screen is the line that Enter hands over', async () => {
  const character = fc.constantFrom(
    ...'0123456789.-+ eEaz',
    'П',
    'р',
    'Ж',
    'ж',
    'ё',
    'Ё',
    '\t',
    '│',
  );
  const edit = fc.oneof(
    { weight: 4, arbitrary: character },
    // A paste, some characters over and over: long lines scroll off the screen. As a count, it
    // shrinks in few steps.
    {
      weight: 1,
      arbitrary: fc
        .tuple(
          fc.array(character, { minLength: 1, maxLength: 12 }),
          fc.integer({ min: 1, max: 300 }),
        )
        .map(([characters, count]) => characters.join('').repeat(count)),
    },
    {
      weight: 8,
      arbitrary: fc.constantFrom(
        'ArrowLeft',
        'ArrowRight',
        'Home',
        'End',
        'Delete',
        'Backspace',
        'Insert',
        'Escape',
        'Control+KeyA',
        'Control+KeyZ',
      ),
    },
  );
  const groups = fc.array(fc.array(edit, { minLength: 1, maxLength: 4 }), { maxLength: 30 });
  const property = fc.asyncProperty(groups, async (groups) =>
    expectEnter(await typeGroups(groups, 'edits'), 'edits'),
  );
  const seed = Number(process.env.FIGURES_DEMO_SEED ?? 20260101);
  // A failure found is shrunk for a minute at most, and then shown as shrunk so far.
  await fc.assert(property, { seed, numRuns: 60, interruptAfterTimeLimit: 60000 });
});
