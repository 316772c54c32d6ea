// The console's key protocol, the page's side: a key press is reported as a Windows console key
// event, with its character in code page 866, its virtual-key code and its control-key state, by
// the values Windows documents. The module's key table (console/internal/key_protocol.h) names
// the same codes; a test of the web build holds them against each other entry by entry.

// Virtual-key codes. Ranges are named by their first and last key.
export const virtualKeys = {
  back: 0x08,
  tab: 0x09,
  clear: 0x0c,
  return: 0x0d,
  shift: 0x10,
  control: 0x11,
  menu: 0x12,
  pause: 0x13,
  capital: 0x14,
  escape: 0x1b,
  space: 0x20,
  pageUp: 0x21,
  pageDown: 0x22,
  end: 0x23,
  home: 0x24,
  left: 0x25,
  up: 0x26,
  right: 0x27,
  down: 0x28,
  insert: 0x2d,
  delete: 0x2e,
  digit0: 0x30,
  digit9: 0x39,
  letterA: 0x41,
  letterZ: 0x5a, // their ASCII codes
  leftWindows: 0x5b,
  rightWindows: 0x5c,
  apps: 0x5d,
  numpad0: 0x60,
  numpad9: 0x69,
  multiply: 0x6a,
  add: 0x6b,
  subtract: 0x6d,
  decimal: 0x6e,
  divide: 0x6f,
  f1: 0x70,
  f12: 0x7b,
  numLock: 0x90,
  scrollLock: 0x91,
  oem1: 0xba,
  oemPlus: 0xbb,
  oemComma: 0xbc,
  oemMinus: 0xbd,
  oemPeriod: 0xbe,
  oem2: 0xbf,
  oem3: 0xc0,
  oem4: 0xdb,
  oem5: 0xdc,
  oem6: 0xdd,
  oem7: 0xde,
  oem102: 0xe2,
};

// The control-key-state bits of Alt, Ctrl and Shift.
export const controlKeys = {
  rightAlt: 0x0001,
  leftAlt: 0x0002,
  rightCtrl: 0x0004,
  leftCtrl: 0x0008,
  shift: 0x0010,
};

// The characters of the keys that the line input takes as commands.
export const characters = { ctrlC: 3, backspace: 8, tab: 9, enter: 13, escape: 27 };

// Code page 866: the character of each byte, and the byte of each character. Its lower half is
// ASCII, written out here: Node's decoder (ICU's IBM table) swaps three control characters there,
// which a browser's keeps in place.
const upperHalf = new TextDecoder('ibm866').decode(
  Uint8Array.from({ length: 128 }, (_, i) => 0x80 + i),
);
export const cp866Characters = [
  ...Array.from({ length: 128 }, (_, i) => String.fromCharCode(i)),
  ...upperHalf,
];
export const cp866Bytes = new Map(cp866Characters.map((character, byte) => [character, byte]));
// The text of bytes in code page 866, one character per byte, as the browsers and Node alike read it.
export const cp866Text = (bytes) => Array.from(bytes, (byte) => cp866Characters[byte]).join('');
