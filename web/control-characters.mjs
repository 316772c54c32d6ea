// How a control character shows where the console echoes it: as ^ and its letter (Ctrl+Z as ^Z,
// DEL as ^?). A tab keeps its own effect, blanks to the next tab stop. The terminal's echo, and
// the lesson's list and replay of the bytes read, show them by this one rule.
export function echoed(character) {
  const code = character.codePointAt(0);
  if (character === '\t' || code > 127) {
    return character;
  }
  if (code < 32) {
    return `^${String.fromCharCode(code + 64)}`;
  }
  return code === 127 ? '^?' : character;
}
