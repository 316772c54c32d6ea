// Browser key events as the console key events that the key wait and the line input take. The
// virtual-key codes and state bits are the documented Windows values, written out by hand.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keyPress, textKeyPresses, untypable } from '../../web/keys.mjs';

const event = (key, code, modifiers = {}) => ({
  key,
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...modifiers,
});

test('key events as character, virtual key and control-key state', () => {
  const rows = [
    [event('a', 'KeyA'), 0x61, 0x41, 0],
    [event('A', 'KeyA', { shiftKey: true }), 0x41, 0x41, 0x10],
    // Cyrillic letters as code page 866 has them.
    [event('ф', 'KeyA'), 0xe4, 0x41, 0],
    [event('Ж', 'Semicolon', { shiftKey: true }), 0x86, 0xba, 0x10],
    [event('ё', 'Backquote'), 0xf1, 0xc0, 0],
    [event('€', 'KeyE', { ctrlKey: true, altKey: true }), 0, 0x45, 0x0a], // none in code page 866
    [event('Enter', 'Enter'), 13, 0x0d, 0],
    [event('Enter', 'NumpadEnter'), 13, 0x0d, 0],
    [event('Backspace', 'Backspace'), 8, 0x08, 0],
    [event('Escape', 'Escape'), 27, 0x1b, 0],
    [event('c', 'KeyC', { ctrlKey: true }), 3, 0x43, 0x08],
    [event('z', 'KeyZ', { ctrlKey: true }), 26, 0x5a, 0x08],
    [event('@', 'KeyQ', { ctrlKey: true, altKey: true }), 0x40, 0x51, 0x0a], // AltGr+Q
    [event('F1', 'F1'), 0, 0x70, 0],
    [event('F12', 'F12', { altKey: true }), 0, 0x7b, 0x02],
    [event('ArrowUp', 'ArrowUp'), 0, 0x26, 0],
    [event('Shift', 'ShiftLeft', { shiftKey: true }), 0, 0x10, 0x10],
    [event('Control', 'ControlRight', { ctrlKey: true }), 0, 0x11, 0x08],
    [event('Alt', 'AltLeft', { altKey: true }), 0, 0x12, 0x02],
    [event('CapsLock', 'CapsLock'), 0, 0x14, 0],
    // The keypad with Num Lock on, and off: then its keys are the cursor keys, and 5 is Clear.
    [event('5', 'Numpad5'), 0x35, 0x65, 0],
    [event('ArrowUp', 'Numpad8'), 0, 0x26, 0],
    [event('Clear', 'Numpad5'), 0, 0x0c, 0],
    [event('Delete', 'NumpadDecimal'), 0, 0x2e, 0],
    [event('*', 'NumpadMultiply'), 0x2a, 0x6a, 0],
  ];
  for (const [key, character, virtualKey, controlKeyState] of rows) {
    assert.deepEqual(
      keyPress(key),
      { character, virtualKey, controlKeyState },
      `${key.key} on ${key.code}`,
    );
    // A key that names a character but types none is the one the page says it did not type.
    assert.equal(untypable(key), key.key === '€', `${key.key} on ${key.code}`);
  }
});

test('text as the key presses that type it, and the characters that type nothing', () => {
  const enter = { character: 13, virtualKey: 0x0d, controlKeyState: 0 };
  const typed = (...bytes) =>
    bytes.map((character) => ({ character, virtualKey: 0, controlKeyState: 0 }));
  const rows = [
    ['2.5', typed(0x32, 0x2e, 0x35), []],
    // Code page 866's Cyrillic, its box drawing and its no-break space at 0xFF; a tab.
    ['Жё│\u00a0\t', typed(0x86, 0xf1, 0xb3, 0xff, 9), []],
    // Each line break, LF, CR LF or CR, is one Enter.
    [
      '1\n2\r\n3\r4\n\n',
      [
        ...typed(0x31),
        enter,
        ...typed(0x32),
        enter,
        ...typed(0x33),
        enter,
        ...typed(0x34),
        enter,
        enter,
      ],
      [],
    ],
    // Characters that code page 866 lacks, and control characters, are refused in order.
    [
      '€2😀\u0003\u001a\u007f\u0000é',
      typed(0x32),
      ['€', '😀', '\u0003', '\u001a', '\u007f', '\u0000', 'é'],
    ],
  ];
  for (const [text, presses, refused] of rows) {
    assert.deepEqual(textKeyPresses(text), { presses, refused }, JSON.stringify(text));
  }
});

// Every other key that the browser names by its place, as the key wait tells them apart: the
// virtual-key codes that Windows documents (winuser.h), and the character where the key has one
// (US layout). With Ctrl, a punctuation key's code decides whether it ends the wait.
test('every key by its place, with its virtual-key code', () => {
  const rows = [
    ['Tab', 'Tab', 9, 0x09],
    [' ', 'Space', 0x20, 0x20],
    ['Shift', 'ShiftRight', 0, 0x10],
    ['Control', 'ControlLeft', 0, 0x11],
    ['AltGraph', 'AltRight', 0, 0x12],
    ['Pause', 'Pause', 0, 0x13],
    ['PageUp', 'PageUp', 0, 0x21],
    ['PageDown', 'PageDown', 0, 0x22],
    ['End', 'End', 0, 0x23],
    ['Home', 'Home', 0, 0x24],
    ['ArrowLeft', 'ArrowLeft', 0, 0x25],
    ['ArrowRight', 'ArrowRight', 0, 0x27],
    ['ArrowDown', 'ArrowDown', 0, 0x28],
    ['Insert', 'Insert', 0, 0x2d],
    ['Delete', 'Delete', 0, 0x2e],
    ['Meta', 'MetaLeft', 0, 0x5b],
    ['Meta', 'MetaRight', 0, 0x5c],
    ['ContextMenu', 'ContextMenu', 0, 0x5d],
    ['+', 'NumpadAdd', 0x2b, 0x6b],
    ['-', 'NumpadSubtract', 0x2d, 0x6d],
    ['.', 'NumpadDecimal', 0x2e, 0x6e],
    ['/', 'NumpadDivide', 0x2f, 0x6f],
    ['NumLock', 'NumLock', 0, 0x90],
    ['ScrollLock', 'ScrollLock', 0, 0x91],
    ['=', 'Equal', 0x3d, 0xbb],
    [',', 'Comma', 0x2c, 0xbc],
    ['-', 'Minus', 0x2d, 0xbd],
    ['.', 'Period', 0x2e, 0xbe],
    ['/', 'Slash', 0x2f, 0xbf],
    ['[', 'BracketLeft', 0x5b, 0xdb],
    ['\\', 'Backslash', 0x5c, 0xdc],
    [']', 'BracketRight', 0x5d, 0xdd],
    ["'", 'Quote', 0x27, 0xde],
    ['\\', 'IntlBackslash', 0x5c, 0xe2],
    // The ends of the generated rows: letters, digits above the letters and on the keypad, and
    // the function keys.
    ['z', 'KeyZ', 0x7a, 0x5a],
    ['0', 'Digit0', 0x30, 0x30],
    ['2', 'Digit2', 0x32, 0x32],
    ['9', 'Digit9', 0x39, 0x39],
    ['0', 'Numpad0', 0x30, 0x60],
    ['9', 'Numpad9', 0x39, 0x69],
    ['F5', 'F5', 0, 0x74],
  ];
  for (const [key, code, character, virtualKey] of rows) {
    assert.deepEqual(
      keyPress(event(key, code)),
      { character, virtualKey, controlKeyState: 0 },
      `${key} on ${code}`,
    );
  }
});
