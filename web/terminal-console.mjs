// The page's terminal as the home console behaves: the program's bytes shown as code page 866,
// and the console's input buffer, which keeps every key press in order until the program takes
// it. A read of standard input takes key presses in line-input mode (echo; Left, Right, Home,
// End, Delete, Backspace and Esc edit, Insert switches between inserting and overwriting, Enter
// hands the line over, and a Ctrl+Z goes in as its byte, which the program takes for the end of
// input); the key wait takes them one at a time.

import { tabStop } from './console-screen.mjs';
import { echoed } from './control-characters.mjs';
import {
  characters,
  controlKeys,
  cp866Characters,
  cp866Text,
  virtualKeys,
} from './key-protocol.mjs';

const { enter, backspace, tab, escape: esc, ctrlC } = characters;
const lineEnd = [enter, 10]; // Enter puts CR LF at the end of the line, as the console does

// The editing keys, which have no character, and the modifiers that make them no edit.
const { end, home, left, right, insert, delete: del } = virtualKeys;
const { rightAlt, leftAlt, rightCtrl, leftCtrl } = controlKeys;
const ctrlOrAlt = rightAlt | leftAlt | rightCtrl | leftCtrl;

// How each typed byte is echoed (a tab aside, which the line's drawing spaces out).
const echo = cp866Characters.map(echoed);

// Ctrl+C in line input ends the program, as the console's default reaction does.
export class Interrupted extends Error {}

// The line being typed: its bytes, the cursor's place among them and the insert mode. Each line
// starts in insert mode, as the console's line input does.
class Line {
  bytes = [];
  cursor = 0;
  overwrite = false;

  type(byte) {
    if (this.cursor === this.bytes.length) {
      this.bytes.push(byte);
    } else if (this.overwrite) {
      this.bytes[this.cursor] = byte;
    } else {
      this.bytes.splice(this.cursor, 0, byte);
    }
    ++this.cursor;
  }

  // Applies an editing key without a character, by its virtual-key code.
  edit(virtualKey) {
    switch (virtualKey) {
      case left:
        this.cursor = Math.max(this.cursor - 1, 0);
        break;
      case right:
        this.cursor = Math.min(this.cursor + 1, this.bytes.length);
        break;
      case home:
        this.cursor = 0;
        break;
      case end:
        this.cursor = this.bytes.length;
        break;
      case del:
        this.bytes.splice(this.cursor, 1);
        break;
      case insert:
        this.overwrite = !this.overwrite;
        break;
    }
  }

  backspace() {
    if (this.cursor > 0) {
      this.bytes.splice(--this.cursor, 1);
    }
  }

  clear() {
    this.bytes = [];
    this.cursor = 0;
  }
}

// `showLine(characters, cursor)`, if given, hears of the line being typed: as the terminal echoes
// each of its bytes, and the cursor's place among them; null once Enter has handed it over.
export class TerminalConsole {
  constructor(terminal, showLine = () => {}) {
    this.terminal = terminal;
    this.showLine = showLine;
    this.keys = []; // the key presses not yet taken
    this.waitsForKey = false; // whether the program waits for one key press
    this.arrived = null; // resolves a wait for the next key press
    this.line = new Uint8Array(0); // the rest of the line handed over, not yet read
    // All that the terminal shows, as written once and in order: from it the screen is made anew
    // when an edit reaches a part of the line that has scrolled off.
    this.transcript = '';
    this.cursorShape(false);
  }

  // The console's cursor: a line in insert mode, the whole cell in overwrite mode.
  cursorShape(overwrite) {
    this.terminal.options.cursorStyle = overwrite ? 'block' : 'underline';
  }

  // A key press on the terminal, in the terms of a console key event.
  press(key) {
    this.keys.push(key);
    this.arrived?.();
  }

  async keyPressed() {
    while (this.keys.length === 0) {
      await new Promise((resolve) => (this.arrived = resolve));
    }
  }

  async nextKeyPress() {
    this.waitsForKey = true;
    await this.keyPressed();
    this.waitsForKey = false;
    return this.keys.shift();
  }

  writeOutput(bytes) {
    this.write(cp866Text(bytes));
    return true;
  }

  write(text) {
    this.terminal.write(text);
    this.transcript += text;
  }

  async readInput(size) {
    if (this.line.length === 0) {
      this.line = Uint8Array.from(await this.editLine());
    }
    const piece = this.line.subarray(0, size);
    this.line = this.line.subarray(piece.length);
    return piece;
  }

  // The terminal once it has shown all that was written to it so far.
  shown(text = '') {
    return new Promise((resolve) =>
      this.terminal.write(text, () => resolve(this.terminal.buffer.active)),
    );
  }

  // One line typed with echo and editing; its bytes with CR LF at the end. The key presses
  // queued when it looks (a whole paste, say) are applied together, and the screen is then drawn
  // once.
  async editLine() {
    const line = new Line();
    const { cursorX, cursorY } = await this.shown();
    const view = { column: cursorX, top: cursorY, drawn: [] };
    this.showLine([], 0);
    for (;;) {
      await this.keyPressed();
      const keys = this.keys;
      this.keys = [];
      for (let i = 0; i < keys.length; ++i) {
        const { character, virtualKey, controlKeyState } = keys[i];
        switch (character) {
          case 0: // a key without a character: an editing key, or nothing to type
            if ((controlKeyState & ctrlOrAlt) === 0) {
              line.edit(virtualKey);
            }
            break;
          case enter:
            this.keys = keys.slice(i + 1).concat(this.keys); // the rest waits for the next read
            line.cursor = line.bytes.length;
            await this.draw(line, view);
            this.transcript += view.drawn.join('');
            this.write('\r\n');
            this.cursorShape(false);
            this.showLine(null);
            return [...line.bytes, ...lineEnd];
          case ctrlC:
            line.cursor = line.bytes.length;
            await this.draw(line, view);
            this.terminal.write('^C');
            this.showLine(null);
            throw new Interrupted();
          case backspace:
            line.backspace();
            break;
          case esc: // the console's Esc clears the line typed so far
            line.clear();
            break;
          default:
            line.type(character);
        }
      }
      await this.draw(line, view);
    }
  }

  // The cells that show the line's bytes from `column` on, one character each (a tab as blanks
  // to the next tab stop), and where each byte's cells begin.
  cells(bytes, column) {
    const cells = [];
    const starts = [];
    for (const byte of bytes) {
      starts.push(cells.length);
      if (byte === tab) {
        const at = (column + cells.length) % this.terminal.cols;
        cells.push(...' '.repeat(tabStop - (at % tabStop)));
      } else {
        cells.push(...echo[byte]);
      }
    }
    starts.push(cells.length);
    return { cells, starts };
  }

  // Shows `line` after the line's start, in `view`: the column where the line starts, the row of
  // the screen where it starts (negative once it has scrolled off) and the cells on the screen.
  // It rewrites the screen from the first cell that changed; a line taller than the screen shows
  // the rows around the cursor, as the console's window follows its cursor. Where that means a
  // row above the screen, the screen is made anew from the transcript, the line included: rows
  // that have scrolled off cannot be written again.
  async draw(line, view) {
    const { cols, rows } = this.terminal;
    const { cells, starts } = this.cells(line.bytes, view.column);
    const row = (cell) => Math.floor((view.column + cell) / cols);
    const at = (cell) => `\x1b[${view.top + row(cell) + 1};${((view.column + cell) % cols) + 1}H`;
    const cursor = starts[line.cursor];
    // Written up to the last column, the line leaves the cursor there, not on the next row.
    const full = cursor === cells.length && cursor > 0 && (view.column + cursor) % cols === 0;
    const cursorRow = row(full ? cursor - 1 : cursor);
    const visible = cells.slice(0, (cursorRow + rows) * cols - view.column);

    let from = 0;
    while (
      from < visible.length &&
      from < view.drawn.length &&
      visible[from] === view.drawn[from]
    ) {
      ++from;
    }
    if (from > 0 && (view.column + from) % cols === 0) {
      --from; // erased from its first column, a row would no longer continue the row before
    }
    const top = (start) =>
      visible.length > from ? Math.min(start, rows - 1 - row(visible.length - 1)) : start;
    let output;
    if (view.top + row(from) >= 0 && top(view.top) + cursorRow >= 0) {
      output = `${at(from)}\x1b[J${visible.slice(from).join('')}`;
    } else {
      from = 0;
      view.top = (await this.shown(`\x1b[3J\x1b[H\x1b[2J${this.transcript}`)).cursorY;
      output = visible.join('');
    }
    view.top = top(view.top);
    view.drawn = visible;
    output += full ? `${at(cursor - 1)}${visible[cursor - 1]}` : at(cursor);
    this.cursorShape(line.overwrite);
    this.terminal.write(output);
    this.showLine(
      line.bytes.map((byte) => echo[byte]),
      line.cursor,
    );
  }
}
