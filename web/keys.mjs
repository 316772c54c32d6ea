// A browser key event in the terms of a Windows console key event, for the key wait's rule and
// the line input: the character in code page 866 (0 for a key without one), the virtual-key code
// and the control-key state. Text that comes without key events (an on-screen keyboard, an input
// method, a paste) becomes key events too, one per character, as the console's input buffer
// takes pasted text.

import {
  characters,
  controlKeys,
  cp866Bytes as cp866,
  virtualKeys as key,
} from './key-protocol.mjs';

// The characters of keys that a browser names instead.
const namedCharacters = {
  Enter: characters.enter,
  Tab: characters.tab,
  Backspace: characters.backspace,
  Escape: characters.escape,
};

// Windows virtual-key codes of the keys that have no character, by the browser's name of the
// key's place on the keyboard (KeyboardEvent.code).
const virtualKeys = new Map([
  ['Backspace', key.back],
  ['Tab', key.tab],
  ['Enter', key.return],
  ['NumpadEnter', key.return],
  ['Escape', key.escape],
  ['Space', key.space],
  ['ShiftLeft', key.shift],
  ['ShiftRight', key.shift],
  ['ControlLeft', key.control],
  ['ControlRight', key.control],
  ['AltLeft', key.menu],
  ['AltRight', key.menu],
  ['Pause', key.pause],
  ['CapsLock', key.capital],
  ['PageUp', key.pageUp],
  ['PageDown', key.pageDown],
  ['End', key.end],
  ['Home', key.home],
  ['ArrowLeft', key.left],
  ['ArrowUp', key.up],
  ['ArrowRight', key.right],
  ['ArrowDown', key.down],
  ['Insert', key.insert],
  ['Delete', key.delete],
  ['MetaLeft', key.leftWindows],
  ['MetaRight', key.rightWindows],
  ['ContextMenu', key.apps],
  ['NumpadMultiply', key.multiply],
  ['NumpadAdd', key.add],
  ['NumpadSubtract', key.subtract],
  ['NumpadDecimal', key.decimal],
  ['NumpadDivide', key.divide],
  ['NumLock', key.numLock],
  ['ScrollLock', key.scrollLock],
  ['Semicolon', key.oem1],
  ['Equal', key.oemPlus],
  ['Comma', key.oemComma],
  ['Minus', key.oemMinus],
  ['Period', key.oemPeriod],
  ['Slash', key.oem2],
  ['Backquote', key.oem3],
  ['BracketLeft', key.oem4],
  ['Backslash', key.oem5],
  ['BracketRight', key.oem6],
  ['Quote', key.oem7],
  ['IntlBackslash', key.oem102],
]);
for (let code = key.letterA; code <= key.letterZ; ++code) {
  virtualKeys.set(`Key${String.fromCharCode(code)}`, code); // a letter's code is its capital's
}
for (let i = 0; i <= key.digit9 - key.digit0; ++i) {
  virtualKeys.set(`Digit${i}`, key.digit0 + i);
  virtualKeys.set(`Numpad${i}`, key.numpad0 + i);
}
for (let code = key.f1; code <= key.f12; ++code) {
  virtualKeys.set(`F${code - key.f1 + 1}`, code);
}

// With Num Lock off the keypad's digits are the cursor and editing keys, as the browser names
// them, and its centre key is Clear, which no table has.
const keypadWithoutNumLock = {
  ArrowLeft: key.left,
  ArrowUp: key.up,
  ArrowRight: key.right,
  ArrowDown: key.down,
  Home: key.home,
  End: key.end,
  PageUp: key.pageUp,
  PageDown: key.pageDown,
  Insert: key.insert,
  Delete: key.delete,
  Clear: key.clear,
};

function virtualKey(event) {
  if (event.code.startsWith('Numpad') && event.key in keypadWithoutNumLock) {
    return keypadWithoutNumLock[event.key];
  }
  return virtualKeys.get(event.code) ?? 0;
}

function character(event) {
  if (event.ctrlKey && !event.altKey && /^Key[A-Z]$/.test(event.code)) {
    return event.code.charCodeAt(3) - 64; // Ctrl+A is 1, Ctrl+Z is 26
  }
  if (event.key in namedCharacters) {
    return namedCharacters[event.key];
  }
  return [...event.key].length === 1 ? (cp866.get(event.key) ?? 0) : 0;
}

export function keyPress(event) {
  return {
    character: character(event),
    virtualKey: virtualKey(event),
    controlKeyState:
      (event.altKey ? controlKeys.leftAlt : 0) |
      (event.ctrlKey ? controlKeys.leftCtrl : 0) |
      (event.shiftKey ? controlKeys.shift : 0),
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
  deleteContentBackward: {
    character: characters.backspace,
    virtualKey: key.back,
    controlKeyState: 0,
  },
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
