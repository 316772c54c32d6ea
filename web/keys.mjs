// A browser key event in the terms of a Windows console key event, for the key wait's rule and
// the line input: the character in code page 866 (0 for a key without one), the virtual-key code
// and the control-key state. Text that comes without key events (an on-screen keyboard, an input
// method, a paste) becomes key events too, one per character, as the console's input buffer
// takes pasted text.

import { characters, control_keys, cp866_bytes as cp866, virtual_keys as key } from './key-protocol.mjs';

// The characters of keys that a browser names instead.
const named_characters = {
  Enter: characters.enter, Tab: characters.tab, Backspace: characters.backspace, Escape: characters.escape,
};

// Windows virtual-key codes of the keys that have no character, by the browser's name of the
// key's place on the keyboard (KeyboardEvent.code).
const virtual_keys = new Map([
  ['Backspace', key.back], ['Tab', key.tab], ['Enter', key.return], ['NumpadEnter', key.return],
  ['Escape', key.escape], ['Space', key.space], ['ShiftLeft', key.shift], ['ShiftRight', key.shift],
  ['ControlLeft', key.control], ['ControlRight', key.control], ['AltLeft', key.menu], ['AltRight', key.menu],
  ['Pause', key.pause], ['CapsLock', key.capital],
  ['PageUp', key.page_up], ['PageDown', key.page_down], ['End', key.end], ['Home', key.home],
  ['ArrowLeft', key.left], ['ArrowUp', key.up], ['ArrowRight', key.right], ['ArrowDown', key.down],
  ['Insert', key.insert], ['Delete', key.delete], ['MetaLeft', key.left_windows],
  ['MetaRight', key.right_windows], ['ContextMenu', key.apps], ['NumpadMultiply', key.multiply],
  ['NumpadAdd', key.add], ['NumpadSubtract', key.subtract], ['NumpadDecimal', key.decimal],
  ['NumpadDivide', key.divide], ['NumLock', key.num_lock], ['ScrollLock', key.scroll_lock],
  ['Semicolon', key.oem_1], ['Equal', key.oem_plus], ['Comma', key.oem_comma], ['Minus', key.oem_minus],
  ['Period', key.oem_period], ['Slash', key.oem_2], ['Backquote', key.oem_3], ['BracketLeft', key.oem_4],
  ['Backslash', key.oem_5], ['BracketRight', key.oem_6], ['Quote', key.oem_7], ['IntlBackslash', key.oem_102],
]);
for (let code = key.letter_a; code <= key.letter_z; ++code) {
  virtual_keys.set(`Key${String.fromCharCode(code)}`, code); // a letter's code is its capital's
}
for (let i = 0; i <= key.digit_9 - key.digit_0; ++i) {
  virtual_keys.set(`Digit${i}`, key.digit_0 + i);
  virtual_keys.set(`Numpad${i}`, key.numpad_0 + i);
}
for (let code = key.f1; code <= key.f12; ++code) {
  virtual_keys.set(`F${code - key.f1 + 1}`, code);
}

// With Num Lock off the keypad's digits are the cursor and editing keys, as the browser names
// them, and its centre key is Clear, which no table has.
const keypad_without_num_lock = {
  ArrowLeft: key.left, ArrowUp: key.up, ArrowRight: key.right, ArrowDown: key.down, Home: key.home,
  End: key.end, PageUp: key.page_up, PageDown: key.page_down, Insert: key.insert, Delete: key.delete,
  Clear: key.clear,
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
    controlKeyState: (event.altKey ? control_keys.left_alt : 0) | (event.ctrlKey ? control_keys.left_ctrl : 0) |
      (event.shiftKey ? control_keys.shift : 0),
  };
}

// Whether a key's character has no code page 866 byte, so that typing it types nothing.
export function untypable(event) {
  return [...event.key].length === 1 && character(event) === 0;
}

const enter = { character: characters.enter, virtualKey: key.return, controlKeyState: 0 };

// The deletions that an on-screen keyboard sends as input events, by their input types, as the
// console's keys that do them.
export const deletionKeys = {
  deleteContentBackward: { character: characters.backspace, virtualKey: key.back, controlKeyState: 0 },
  deleteContentForward: { character: 0, virtualKey: key.delete, controlKeyState: 0 },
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
    } else if (byte === undefined || (byte < 32 && byte !== characters.tab) || byte === 127) {
      refused.push(character);
    } else {
      presses.push({ character: byte, virtualKey: 0, controlKeyState: 0 });
    }
  }
  return { presses, refused };
}
