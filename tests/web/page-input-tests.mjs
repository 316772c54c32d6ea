// The page's input beyond plain key presses, in Chromium (playwright-core) and Firefox
// (puppeteer-core): on-screen keyboards, input methods, paste and copy, and the console's line
// editing keys, with a randomized check of the line on the screen against the bytes that the
// program receives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  columns, ended, expectScreen, expectStatus, pause, press, rows, screen, session, typeLines,
} from './page-test-support.mjs';

const waiting_for_radius = ['', 'Конус u', 'Введите радиус'];

// In the page: the deletion by the editing command `command` ('delete' or 'forwardDelete') of a
// character that the keyboard believes the terminal's textarea holds, as an input event.
function deleteInTextarea(command) {
  const textarea = document.querySelector('.xterm-helper-textarea');
  textarea.value = 'x';
  const at = command === 'delete' ? 1 : 0;
  textarea.setSelectionRange(at, at);
  document.execCommand(command);
}

// What each driver can do, as an on-screen keyboard, an input method and a clipboard would.
export const drivers = {
  chromium: {
    // Text with no key event, as an on-screen keyboard sends it.
    type: (page, text) => page.keyboard.insertText(text),
    // An on-screen keyboard's key event that names no key (key "Unidentified", keyCode 229), then
    // its text.
    async unidentified(page, text) {
      const cdp = await page.context().newCDPSession(page);
      const key = { key: 'Unidentified', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await cdp.send('Input.insertText', { text });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    },
    // An input method's composition, shown as `updates` and then committed.
    async compose(page, updates, committed) {
      const cdp = await page.context().newCDPSession(page);
      for (const text of updates) {
        await cdp.send('Input.imeSetComposition',
                       { text, selectionStart: text.length, selectionEnd: text.length });
      }
      return async () => cdp.send('Input.insertText', { text: committed });
    },
    // A deletion that comes as an input event after a key event with keyCode 229.
    async deletion(page, command) {
      const cdp = await page.context().newCDPSession(page);
      const key = { key: 'Unidentified', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await page.evaluate(deleteInTextarea, command);
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    },
    async setClipboard(page, text) {
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      await page.evaluate((text) => navigator.clipboard.writeText(text), text);
    },
    // The paste event alone, as a context menu's Paste sends it.
    pasteEvent: (page, text) => page.evaluate((text) => {
      const clipboardData = new DataTransfer();
      clipboardData.setData('text/plain', text);
      document.querySelector('.xterm-helper-textarea').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true }));
    }, text),
  },
  firefox: {
    // puppeteer types a character without key events through the editor's insertText command.
    async type(page, text) {
      for (const character of text) {
        await page.keyboard.sendCharacter(character);
      }
    },
    // WebDriver sends no keyCode 229: the key event is made in the page, with its key alone.
    async unidentified(page, text) {
      await page.evaluate((text) => {
        const textarea = document.querySelector('.xterm-helper-textarea');
        const key = { key: 'Unidentified', bubbles: true, cancelable: true };
        textarea.dispatchEvent(new KeyboardEvent('keydown', key));
        document.execCommand('insertText', false, text);
        textarea.dispatchEvent(new KeyboardEvent('keyup', key));
      }, text);
    },
    async deletion(page, command) {
      await page.evaluate(() => document.querySelector('.xterm-helper-textarea').dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true, cancelable: true })));
      await page.evaluate(deleteInTextarea, command);
    },
    // The page's clipboard without a prompt needs Firefox's pref dom.events.testing.asyncClipboard.
    setClipboard: (page, text) => page.evaluate((text) => navigator.clipboard.writeText(text), text),
  },
};

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());
const textarea = (page) =>
  page.evaluate(() => document.querySelector('.xterm-helper-textarea').value);
const statusText = (page) => page.evaluate(() => document.getElementById('status').textContent);
const notice = (page) => page.evaluate(() => {
  const element = document.querySelector('.terminal-notice');
  return element.hidden ? null : element.textContent;
});

// Selects the terminal's rows `from` to `to` with the mouse, from the left edge of their first
// column to the right edge of their last: a selection begins and ends at the cell edge nearest the
// mouse.
async function selectRows(page, from, to) {
  const box = await page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen');
    screen.scrollIntoView({ block: 'start' }); // a mouse outside the window selects nothing
    const { x, y, width, height } = screen.getBoundingClientRect();
    return { x, y, width, height };
  });
  const rowHeight = box.height / rows;
  await page.mouse.move(box.x + 1, box.y + (from + 0.5) * rowHeight);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 1, box.y + (to + 0.5) * rowHeight);
  await page.mouse.up();
}

// The line on the screen and the bytes that the program receives, for random edits, with the
// page's console in a terminal of its own. Runs in the page; the failures, if any.
async function randomEdits({ seed, sequences }) {
  const { TerminalConsole } = await import('./terminal-console.mjs');
  const { characters, cp866_characters: decoded, virtual_keys } = await import('./key-protocol.mjs');
  const { columns, rows, tab_stop } = await import('./console-screen.mjs');
  let state = seed;
  const random = () => { // mulberry32
    state = (state + 0x6D2B79F5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const host = document.createElement('div');
  document.body.append(host);
  const terminal = new Terminal({ cols: columns, rows });
  terminal.open(host);
  // Once the console has taken the keys and the terminal has shown what it drew: twice, for a
  // drawing that waits for the terminal once before it writes the line.
  const settled = async () => {
    for (let i = 0; i < 2; ++i) {
      await new Promise((resolve) => setTimeout(resolve));
      await new Promise((resolve) => terminal.write('', resolve));
    }
  };
  // The buffer's lines, scrollback included, with the rows of a wrapped line joined and the
  // blanks at their ends left out.
  const lines = () => {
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
      trimmed.pop(); // the rows below the text
    }
    return trimmed;
  };

  const prompt = 'Введите радиус  ';
  const key = (character, virtualKey = 0) => ({ character, virtualKey, controlKeyState: 0 });
  const bytes = [...'0123456789.-+ eEaz', 'ПрЖжёЁ', '\t', '│'].join('');
  const typable = [...bytes].map((character) => decoded.indexOf(character)).concat([1, 26]);
  const failures = [];
  for (let sequence = 0; sequence < sequences && failures.length === 0; ++sequence) {
    await settled(); // the last sequence's Enter is shown before the terminal is reset
    terminal.reset();
    const terminalConsole = new TerminalConsole(terminal);
    terminalConsole.writeOutput(Uint8Array.from(`\r\n${prompt}`, (c) => decoded.indexOf(c)));
    const received = terminalConsole.readInput(1 << 20);
    const line = { bytes: [], cursor: 0, overwrite: false }; // the line that the keys make
    const type = (byte) => {
      line.bytes.splice(line.cursor, line.overwrite && line.cursor < line.bytes.length ? 1 : 0, byte);
      ++line.cursor;
      terminalConsole.press(key(byte));
    };
    const edits = [
      () => type(pick(typable)),
      () => type(pick(typable)),
      () => type(pick(typable)),
      () => { // a burst, such as a paste: long lines scroll off the screen
        for (let n = Math.floor(random() * 2200); n > 0; --n) {
          type(pick(typable));
        }
      },
      () => {
        line.cursor = Math.max(line.cursor - 1, 0);
        terminalConsole.press(key(0, virtual_keys.left));
      },
      () => {
        line.cursor = Math.min(line.cursor + 1, line.bytes.length);
        terminalConsole.press(key(0, virtual_keys.right));
      },
      () => {
        line.cursor = 0;
        terminalConsole.press(key(0, virtual_keys.home));
      },
      () => {
        line.cursor = line.bytes.length;
        terminalConsole.press(key(0, virtual_keys.end));
      },
      () => {
        line.bytes.splice(line.cursor, 1);
        terminalConsole.press(key(0, virtual_keys.delete));
      },
      () => {
        if (line.cursor > 0) {
          line.bytes.splice(--line.cursor, 1);
        }
        terminalConsole.press(key(characters.backspace, virtual_keys.back));
      },
      () => {
        line.overwrite = !line.overwrite;
        terminalConsole.press(key(0, virtual_keys.insert));
      },
      () => {
        line.bytes = [];
        line.cursor = 0;
        terminalConsole.press(key(characters.escape, virtual_keys.escape));
      },
    ];
    const log = [];
    for (let step = 0; step < 40 && failures.length === 0; ++step) {
      for (let n = 1 + Math.floor(random() * 4); n > 0; --n) {
        const edit = Math.floor(random() * edits.length);
        edits[edit]();
        log.push(edit);
      }
      await settled();
      // The echo: a control character as ^ and its letter, a tab as blanks to the next stop.
      let shown = prompt;
      const starts = [];
      for (const byte of line.bytes) {
        starts.push(shown.length);
        shown += byte === characters.tab ? ' '.repeat(tab_stop - (shown.length % columns) % tab_stop)
                            : byte < 32 ? `^${String.fromCharCode(byte + 64)}` : decoded[byte];
      }
      starts.push(shown.length);
      const screen = lines();
      const where = `sequence ${sequence}, step ${step}, edits ${log.join(',')}`;
      // A line taller than the screen may show only the rows around the cursor, as the console's
      // window follows its cursor; any other line shows whole.
      const atEnd = line.cursor === line.bytes.length;
      const cell = starts[line.cursor];
      const whole = atEnd || shown.length <= rows * columns;
      const throughCursorRow = Math.min(shown.trimEnd().length, (Math.floor(cell / columns) + 1) * columns);
      if (screen.length !== 2 || screen[0] !== '' || (whole ? screen[1] !== shown.trimEnd()
          : !shown.startsWith(screen[1]) || screen[1].length < throughCursorRow)) {
        failures.push(`${where}: the screen shows ${JSON.stringify(screen).slice(0, 300)} for ` +
                      `${JSON.stringify(shown).slice(0, 300)} (${shown.length} columns)`);
      }
      const buffer = terminal.buffer.active;
      const full = atEnd && cell > prompt.length && cell % columns === 0; // the cursor stays on the row
      const cursor = {
        row: 1 + Math.floor((full ? cell - 1 : cell) / columns), column: full ? columns - 1 : cell % columns,
      };
      const shownCursor = {
        row: buffer.baseY + buffer.cursorY, column: Math.min(buffer.cursorX, columns - 1),
      };
      if (JSON.stringify(shownCursor) !== JSON.stringify(cursor)) {
        failures.push(`${where}: the cursor is at ${JSON.stringify(shownCursor)}, not at ` +
                      `${JSON.stringify(cursor)}`);
      }
      if (terminal.options.cursorStyle !== (line.overwrite ? 'block' : 'underline')) {
        failures.push(`${where}: the cursor is ${terminal.options.cursorStyle} in ` +
                      `${line.overwrite ? 'overwrite' : 'insert'} mode`);
      }
    }
    terminalConsole.press(key(characters.enter, virtual_keys.return));
    const expected = [...line.bytes, 13, 10].join();
    const got = [...await received].join();
    if (got !== expected) {
      failures.push(`sequence ${sequence}: Enter hands over ${got.slice(0, 200)}, ` +
                    `not ${expected.slice(0, 200)}`);
    }
  }
  terminal.dispose();
  host.remove();
  return failures;
}

// `browser` is "chromium" or "firefox"; `open` gives a page whose terminal has the keyboard.
export function pageInputTests(open, browser) {
  const driver = drivers[browser];

  test('an on-screen keyboard types the numbers, with or without key events, and ends the key wait',
       async () => {
    const page = await open();
    await expectScreen(page, waiting_for_radius);
    await driver.type(page, '2.5');
    await page.keyboard.press('Enter');
    await driver.unidentified(page, '4');
    await driver.unidentified(page, '\n'); // its Enter, as a line break
    await expectScreen(page, session);
    assert.equal(await statusText(page), '');
    await driver.type(page, 'ж');
    await expectStatus(page, ended(0));
    await expectScreen(page, session); // the letter is not echoed
    assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
    await page.close();
  });

  test("an on-screen keyboard's deletions that come as input events edit as Backspace and Delete do",
       async () => {
    for (const keys of [['2.55', 'delete'], ['2.x5', 'ArrowLeft', 'ArrowLeft', 'forwardDelete']]) {
      const page = await open();
      await expectScreen(page, waiting_for_radius);
      for (const key of keys) {
        if (key.startsWith('Arrow')) {
          await page.keyboard.press(key);
        } else if (/^[a-z]/i.test(key)) {
          await driver.deletion(page, key);
        } else {
          await page.keyboard.type(key);
        }
      }
      await page.keyboard.press('Enter');
      await typeLines(page, '4');
      await expectScreen(page, session, keys.join(' '));
      assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
      await page.close();
    }
  });

  if (driver.compose) {
    test('at the key wait a letter still being composed ends the wait', async () => {
      const page = await open();
      await typeLines(page, '2.5', '4');
      await expectScreen(page, session);
      await page.waitForFunction(() => document.getElementById('transcript').textContent.includes('Для выхода'));
      const commit = await driver.compose(page, ['ж'], 'жук');
      await expectStatus(page, ended(0));
      await commit();
      await pause(100);
      assert.deepEqual(await screen(page), session); // not echoed
      await page.close();
    });

    test("an input method's composition enters the line when it is committed", async () => {
      const page = await open();
      const commit = await driver.compose(page, ['2', '2.', '2,5'], '2.5');
      await pause(300);
      await expectScreen(page, waiting_for_radius); // nothing typed while it composes
      await commit();
      await page.keyboard.press('Enter');
      await (await driver.compose(page, ['4'], '4'))();
      await page.keyboard.press('Enter');
      await expectScreen(page, session);
      await pause(100);
      assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
      await page.close();
    });
  }

  test('Ctrl+V, Shift+Insert and the paste event paste; a line break hands the line over and the '
       + 'rest waits in order; at the key wait the first character ends it, the rest goes with '
       + 'the run',
       async () => {
    const page = await open();
    await expectScreen(page, waiting_for_radius);
    const paste = async (modifier, key, text) => {
      await driver.setClipboard(page, text);
      await press(page, key, modifier);
    };
    await paste('Control', 'KeyV', '2.');
    await paste('Shift', 'Insert', '5\r\n4');
    await page.keyboard.press('Enter');
    await expectScreen(page, session);
    await paste('Control', 'KeyV', ''); // nothing pasted: the wait goes on
    await pause(300);
    assert.equal(await statusText(page), '');
    await paste('Shift', 'Insert', 'xyz');
    await expectStatus(page, ended(0));
    await expectScreen(page, session); // the x ended the wait, not echoed
    await page.click('#again');
    await pause(300);
    await expectScreen(page, waiting_for_radius); // y and z went with the run
    if (driver.pasteEvent) {
      await driver.pasteEvent(page, '2.5\n4\n');
    } else {
      await driver.setClipboard(page, '2.5\n4\n');
      await press(page, 'KeyV', 'Control');
    }
    await expectScreen(page, session);
    assert.equal(await statusText(page), '');
    assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
    await page.close();
  });

  test('a character that code page 866 lacks is not typed, and the page says so', async () => {
    const page = await open();
    await expectScreen(page, waiting_for_radius);
    await driver.type(page, '2😀');
    assert.match(await notice(page), /Not typed: 😀 \(U\+1F600\)/);
    await driver.setClipboard(page, '.€5\u0003\n');
    await press(page, 'KeyV', 'Control');
    assert.match(await notice(page), /Not typed: € \(U\+20AC\), U\+0003\./);
    await typeLines(page, '4');
    await expectScreen(page, session); // the rest was typed, and the Ctrl+C did not end the run
    assert.equal(await notice(page), null);
    await page.close();
  });

  test('Ctrl+C and Ctrl+Shift+C copy a selection as its text, without ending the run; Ctrl+C '
       + 'then ends it', async () => {
    const page = await open();
    await expectScreen(page, waiting_for_radius);
    await driver.setClipboard(page, '');
    await selectRows(page, 1, 2);
    await press(page, 'KeyC', 'Control');
    // The prompt ends in two blanks.
    assert.equal(await clipboard(page), 'Конус u\nВведите радиус  ');
    await typeLines(page, '2.5', '4'); // the run goes on, and nothing was typed
    await expectScreen(page, session);
    await selectRows(page, 9, 9);
    await page.keyboard.down('Control');
    await press(page, 'KeyC', 'Shift');
    await page.keyboard.up('Control');
    assert.equal(await clipboard(page), 'Цилиндр u');
    await pause(300);
    assert.equal(await statusText(page), ''); // the key wait goes on
    await press(page, 'KeyC', 'Control'); // no selection now: an ordinary key at the key wait
    await expectStatus(page, ended(0));
    await selectRows(page, 11, 11);
    await press(page, 'KeyC', 'Control');
    assert.equal(await clipboard(page), '        Объем             78.5398');
    assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
    await page.close();
  });

  test('Left, Right, Home, End, Delete, Backspace and Insert edit the line as the console does',
       async () => {
    // Each row types the radius line 2.5 at last.
    const rows = [
      ['3.5', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'Delete', '2'],
      ['.5', 'Home', '2'],
      ['25', 'ArrowLeft', '.', 'End'],
      ['2x.5', 'ArrowLeft', 'ArrowLeft', 'Backspace'],
      ['9.9', 'Home', 'Insert', '2', 'ArrowRight', '5'],
      ['2.', 'Insert', 'Insert', 'Home', 'ArrowRight', 'ArrowRight', '5'],
      ['2.5', 'Home', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Delete', 'Insert', '?',
       'Backspace'],
      // The console's history keys, and Ctrl or Alt with a cursor key, do nothing here.
      ['2.', 'ArrowUp', 'ArrowDown', 'F1', 'F3', 'Control+Home', 'Control+ArrowLeft', 'Alt+Home', '5'],
    ];
    for (const keys of rows) {
      const page = await open();
      for (const key of keys) {
        const [modifier, name] = key.includes('+') ? key.split('+') : [undefined, key];
        await (/^[A-Z]/.test(name) ? press(page, name, modifier) : page.keyboard.type(name));
      }
      await page.keyboard.press('Enter');
      await typeLines(page, '4');
      await expectScreen(page, session, keys.join(' '));
      await page.close();
    }
  });

  test('each line starts with the insert cursor; an empty line at the first column takes Backspace '
       + 'without touching the row above', async () => {
    const page = await open();
    const cursorStyle = () => page.evaluate(() => window.terminal.options.cursorStyle);
    await expectScreen(page, waiting_for_radius);
    assert.equal(await cursorStyle(), 'underline');
    await page.keyboard.press('Enter'); // no number yet: the next line starts at the first column
    await page.keyboard.type('2');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Insert');
    await typeLines(page, '2.5'); // typed in overwrite mode
    await expectScreen(page, [...waiting_for_radius, '2.5', '', '        высоту']);
    assert.equal(await cursorStyle(), 'underline', 'the height line starts in insert mode');
    await page.close();
  });

  test('Esc after a line taller than the screen leaves none of it on the screen or above it',
       async () => {
    const page = await open();
    await expectScreen(page, waiting_for_radius);
    await driver.setClipboard(page, '7'.repeat(2500));
    await press(page, 'KeyV', 'Control');
    // The line fills more rows than the screen has after its prompt's 16 columns: the screen
    // shows its last ones.
    await expectScreen(page, Array(rows).fill('7'.repeat(columns)).with(-1, '7'.repeat((16 + 2500) % columns)));
    await page.keyboard.press('Escape');
    await typeLines(page, '2.5', '4');
    await expectScreen(page, session);
    // The terminal's buffer once its writes are parsed, rather than its scroll area, which
    // xterm.js sizes only when it next draws.
    const scrolledOff = await page.evaluate(() => new Promise((resolve) => window.terminal.write(
      '', () => resolve(window.terminal.buffer.active.length - window.terminal.rows))));
    assert.equal(scrolledOff, 0, 'nothing has scrolled off');
    await page.close();
  });

  test('random edits: the line on the screen is the line that Enter hands over', async () => {
    const seed = Number(process.env.FIGURES_DEMO_SEED ?? Math.floor(Math.random() * 2 ** 31));
    const page = await open();
    const failures = await page.evaluate(randomEdits, { seed, sequences: 20 });
    assert.deepEqual(failures, [], `seed ${seed} (FIGURES_DEMO_SEED=${seed} repeats it)`);
    await page.close();
  });
}
