// The page's terminal as the home console behaves: the program's bytes shown as code page 866,
// and the console's input buffer, which keeps every key press in order until the program takes
// it. A read of standard input takes key presses in line-input mode (echo, Backspace and Esc
// edit, Enter hands the line over, and a Ctrl+Z goes in as its byte, which the program takes for
// the end of input); the key wait takes them one at a time.

const enter = 13;
const backspace = 8;
const escape = 27;
const ctrl_c = 3;
const line_end = [13, 10]; // Enter puts CR LF at the end of the line, as the console does

// Ctrl+C in line input ends the program, as the console's default reaction does.
export class Interrupted extends Error {}

export class TerminalConsole {
  constructor(terminal) {
    this.terminal = terminal;
    this.decoder = new TextDecoder('ibm866');
    this.keys = []; // the key presses not yet taken
    this.arrived = null; // resolves a wait for the next key press
    this.line = new Uint8Array(0); // the rest of the line handed over, not yet read
  }

  // A key press on the terminal, in the terms of a console key event.
  press(key) {
    this.keys.push(key);
    this.arrived?.();
  }

  async nextKeyPress() {
    while (this.keys.length === 0) {
      await new Promise((resolve) => (this.arrived = resolve));
    }
    return this.keys.shift();
  }

  writeOutput(bytes) {
    this.terminal.write(this.decoder.decode(bytes, { stream: true }));
    return true;
  }

  async readInput(size) {
    if (this.line.length === 0) {
      this.line = Uint8Array.from(await this.editLine());
    }
    const piece = this.line.subarray(0, size);
    this.line = this.line.subarray(piece.length);
    return piece;
  }

  // Where the cursor is once everything written so far is shown, in lines of the whole buffer.
  cursor() {
    return new Promise((resolve) => this.terminal.write('', () => {
      const buffer = this.terminal.buffer.active;
      resolve({ column: buffer.cursorX, line: buffer.baseY + buffer.cursorY });
    }));
  }

  // How typed bytes are echoed: control characters as ^ and their letter, as the console does.
  shown(bytes) {
    return bytes.map((byte) => (byte < 32 && byte !== 9 ? `^${String.fromCharCode(byte + 64)}`
                                                     : this.decoder.decode(Uint8Array.of(byte))))
      .join('');
  }

  // One line typed with echo and editing; its bytes with CR LF at the end.
  async editLine() {
    const start = await this.cursor();
    const typed = [];
    const redraw = () => {
      const row = start.line - this.terminal.buffer.active.baseY + 1;
      this.terminal.write(`\x1b[${row};${start.column + 1}H\x1b[J${this.shown(typed)}`);
    };
    for (;;) {
      const { character } = await this.nextKeyPress();
      switch (character) {
        case 0: // a key without a character: nothing to type
          break;
        case enter:
          this.terminal.write('\r\n');
          return [...typed, ...line_end];
        case ctrl_c:
          this.terminal.write('^C');
          throw new Interrupted();
        case backspace:
          if (typed.length > 0) {
            typed.pop();
            redraw();
          }
          break;
        case escape: // the console's Esc clears the line typed so far
          typed.length = 0;
          redraw();
          break;
        default:
          typed.push(character);
          this.terminal.write(this.shown([character]));
      }
    }
  }
}
