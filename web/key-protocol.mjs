// The console's key protocol, the page's side: a key press is reported as a Windows console key
// event, with its character in code page 866, its virtual-key code and its control-key state, by
// the values Windows documents. The module's key table (console/internal/key_protocol.h) names
// the same codes; a test of the web build holds them against each other entry by entry.

// Virtual-key codes. Ranges are named by their first and last key.
export const virtual_keys = {
  back: 0x08, tab: 0x09, clear: 0x0C, return: 0x0D, shift: 0x10, control: 0x11, menu: 0x12,
  pause: 0x13, capital: 0x14, escape: 0x1B, space: 0x20,
  page_up: 0x21, page_down: 0x22, end: 0x23, home: 0x24,
  left: 0x25, up: 0x26, right: 0x27, down: 0x28, insert: 0x2D, delete: 0x2E,
  digit_0: 0x30, digit_9: 0x39, letter_a: 0x41, letter_z: 0x5A, // their ASCII codes
  left_windows: 0x5B, right_windows: 0x5C, apps: 0x5D,
  numpad_0: 0x60, numpad_9: 0x69, multiply: 0x6A, add: 0x6B, subtract: 0x6D, decimal: 0x6E,
  divide: 0x6F, f1: 0x70, f12: 0x7B, num_lock: 0x90, scroll_lock: 0x91,
  oem_1: 0xBA, oem_plus: 0xBB, oem_comma: 0xBC, oem_minus: 0xBD, oem_period: 0xBE, oem_2: 0xBF,
  oem_3: 0xC0, oem_4: 0xDB, oem_5: 0xDC, oem_6: 0xDD, oem_7: 0xDE, oem_102: 0xE2,
};

// The control-key-state bits of Alt, Ctrl and Shift.
export const control_keys = {
  right_alt: 0x0001, left_alt: 0x0002, right_ctrl: 0x0004, left_ctrl: 0x0008, shift: 0x0010,
};

// The characters of the keys that the line input takes as commands.
export const characters = { ctrl_c: 3, backspace: 8, tab: 9, enter: 13, escape: 27 };

// Code page 866: the character of each byte, and the byte of each character. Its lower half is
// ASCII, written out here: Node's decoder (ICU's IBM table) swaps three control characters there,
// which a browser's keeps in place.
const upper_half = new TextDecoder('ibm866').decode(Uint8Array.from({ length: 128 }, (_, i) => 0x80 + i));
export const cp866_characters = [...Array.from({ length: 128 }, (_, i) => String.fromCharCode(i)), ...upper_half];
export const cp866_bytes = new Map(cp866_characters.map((character, byte) => [character, byte]));
