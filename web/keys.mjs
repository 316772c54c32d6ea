// A browser key event in the terms of a Windows console key event, for the key wait's rule and
// the line input: the character in code page 866 (0 for a key without one), the virtual-key code
// and the control-key state. Text that comes without key events (an on-screen keyboard, an input
// method, a paste) becomes key events too, one per character, as the console's input buffer
// takes pasted text.

// Code page 866 for every character it has, from the decoder that shows the program's output.
const decoded = new TextDecoder('ibm866').decode(Uint8Array.from({ length: 256 }, (_, i) => i));
const cp866 = new Map([...decoded].map((character, byte) => [character, byte]));

// The characters of keys that a browser names instead.
const named_characters = { Enter: 13, Tab: 9, Backspace: 8, Escape: 27 };

// Control-key-state bits of a console key event.
const left_alt = 0x0002;
const left_ctrl = 0x0008;
const shift = 0x0010;

// Windows virtual-key codes of the keys that have no character, by the browser's name of the
// key's place on the keyboard (KeyboardEvent.code).
const virtual_keys = new Map([
  ['Backspace', 0x08], ['Tab', 0x09], ['Enter', 0x0D], ['NumpadEnter', 0x0D], ['Escape', 0x1B],
  ['Space', 0x20], ['ShiftLeft', 0x10], ['ShiftRight', 0x10], ['ControlLeft', 0x11], ['ControlRight', 0x11],
  ['AltLeft', 0x12], ['AltRight', 0x12], ['Pause', 0x13], ['CapsLock', 0x14],
  ['PageUp', 0x21], ['PageDown', 0x22], ['End', 0x23], ['Home', 0x24],
  ['ArrowLeft', 0x25], ['ArrowUp', 0x26], ['ArrowRight', 0x27], ['ArrowDown', 0x28],
  ['Insert', 0x2D], ['Delete', 0x2E], ['MetaLeft', 0x5B], ['MetaRight', 0x5C],
  ['ContextMenu', 0x5D], ['NumpadMultiply', 0x6A], ['NumpadAdd', 0x6B],
  ['NumpadSubtract', 0x6D], ['NumpadDecimal', 0x6E], ['NumpadDivide', 0x6F],
  ['NumLock', 0x90], ['ScrollLock', 0x91],
  ['Semicolon', 0xBA], ['Equal', 0xBB], ['Comma', 0xBC], ['Minus', 0xBD], ['Period', 0xBE],
  ['Slash', 0xBF], ['Backquote', 0xC0], ['BracketLeft', 0xDB], ['Backslash', 0xDC],
  ['BracketRight', 0xDD], ['Quote', 0xDE], ['IntlBackslash', 0xE2],
]);
for (let i = 0; i < 26; ++i) {
  virtual_keys.set(`Key${String.fromCharCode(65 + i)}`, 0x41 + i);
}
for (let i = 0; i < 10; ++i) {
  virtual_keys.set(`Digit${i}`, 0x30 + i);
  virtual_keys.set(`Numpad${i}`, 0x60 + i);
}
for (let i = 1; i <= 12; ++i) {
  virtual_keys.set(`F${i}`, 0x6F + i);
}

// With Num Lock off the keypad's digits are the cursor and editing keys, as the browser names
// them, and its centre key is Clear (0x0C), which no table has.
const keypad_without_num_lock = {
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Home: 0x24, End: 0x23,
  PageUp: 0x21, PageDown: 0x22, Insert: 0x2D, Delete: 0x2E, Clear: 0x0C,
};

function virtualKey(event) {
  if (event.code.startsWith('Numpad') && event.key in keypad_without_num_lock) {
    return keypad_without_num_lock[event.key];
  }
  return virtual_keys.get(event.code) ?? 0;
}

function character(event) {
  if (event.ctrlKey && !event.altKey && /^Key[A-Z]$/.test(event.code)) {
    return event.code.charCodeAt(3) - 64; // Ctrl+A is 1, Ctrl+Z is 26
  }
  if (event.key in named_characters) {
    return named_characters[event.key];
  }
  return [...event.key].length === 1 ? (cp866.get(event.key) ?? 0) : 0;
}

export function keyPress(event) {
  return {
    character: character(event),
    virtualKey: virtualKey(event),
    controlKeyState: (event.altKey ? left_alt : 0) | (event.ctrlKey ? left_ctrl : 0) |
      (event.shiftKey ? shift : 0),
  };
}

// Whether a key's character has no code page 866 byte, so that typing it types nothing.
export function untypable(event) {
  return [...event.key].length === 1 && character(event) === 0;
}

const enter = { character: 13, virtualKey: 0x0D, controlKeyState: 0 };

// The deletions that an on-screen keyboard sends as input events, by their input types, as the
// console's keys that do them.
export const deletionKeys = {
  deleteContentBackward: { character: 8, virtualKey: 0x08, controlKeyState: 0 },
  deleteContentForward: { character: 0, virtualKey: 0x2E, controlKeyState: 0 },
};

// Text as the key presses that type it: a line break (LF, CR LF or CR) as Enter, every other
// character as its code page 866 byte. Control characters other than Tab and the line breaks, and
// characters that code page 866 lacks, type nothing: they are `refused`, in order.
export function textKeyPresses(text) {
  const presses = [];
  const refused = [];
  for (const character of text.replace(/\r\n?/g, '\n')) {
    const byte = cp866.get(character);
    if (character === '\n') {
      presses.push(enter);
    } else if (byte === undefined || (byte < 32 && byte !== 9) || byte === 127) {
      refused.push(character);
    } else {
      presses.push({ character: byte, virtualKey: 0, controlKeyState: 0 });
    }
  }
  return { presses, refused };
}
