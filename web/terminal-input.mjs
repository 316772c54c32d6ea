// What the terminal takes from the browser, in place of xterm's own handling: key presses as
// console key events, and the text that comes without key events (an on-screen keyboard, an
// input method's committed text, a paste) as the key presses that type it, one per character.
// Copy and paste keep the browser's keys for them. xterm's hidden textarea, where that text
// lands, is emptied once its text is taken.
import { deletionKeys, keyPress, textKeyPresses, untypable } from './keys.mjs';

// Keys whose text comes in input events after them: an on-screen keyboard's, and an input
// method's while it composes.
const textToFollow = (event) =>
  event.isComposing ||
  event.keyCode === 229 ||
  event.key === 'Unidentified' ||
  event.key === 'Process';

// Ctrl+V, Cmd+V and Shift+Insert: the browser pastes, and the paste event brings the text.
const pasteKey = (event) =>
  (((event.ctrlKey || event.metaKey) && event.code === 'KeyV') ||
    (event.shiftKey && !event.ctrlKey && event.key === 'Insert')) &&
  !event.altKey;

// Ctrl+C, Ctrl+Shift+C, Cmd+C and Ctrl+Insert, which copy when the terminal has a selection.
const copyKey = (event) =>
  (((event.ctrlKey || event.metaKey) && event.code === 'KeyC') ||
    (event.ctrlKey && !event.shiftKey && event.key === 'Insert')) &&
  !event.altKey;

// `press(key)` puts a key press into the running program's console; `waitsForKey()` says whether
// the program waits for one key press.
export function attachInput(terminal, press, waitsForKey) {
  const textarea = terminal.textarea;

  // A line below the terminal that names the characters that were not typed: the program reads
  // code page 866 only, and a character silently left out would leave a line on the screen
  // other than the one meant.
  const notice = document.createElement('p');
  notice.className = 'terminal-notice';
  notice.setAttribute('role', 'status');
  notice.hidden = true;
  terminal.element.parentElement.after(notice);
  const refuse = (characters) => {
    const names = [...new Set(characters)].map((character) => {
      const code = `U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
      return /\p{Cc}/u.test(character) ? code : `${character} (${code})`; // a control by its code
    });
    notice.textContent =
      `Not typed: ${names.join(', ')}. The program reads only the characters ` +
      'of code page 866.';
    notice.hidden = false;
  };
  const typed = () => {
    notice.hidden = true;
  };

  const type = (text) => {
    const { presses, refused } = textKeyPresses(text);
    presses.forEach(press);
    if (refused.length > 0) {
      refuse(refused);
    } else if (presses.length > 0) {
      typed();
    }
    return presses.length;
  };

  terminal.attachCustomKeyEventHandler((event) => {
    if (textToFollow(event) || pasteKey(event)) {
      return false; // the browser's own action, and then its text
    }
    event.preventDefault();
    if (event.type !== 'keydown') {
      return false;
    }
    if (copyKey(event) && terminal.hasSelection()) {
      textarea.value = terminal.getSelection(); // selected, so that the browser has a copy to do
      textarea.select();
      document.execCommand('copy'); // xterm's copy handler puts the selection in the clipboard
      textarea.value = '';
      terminal.clearSelection(); // the next Ctrl+C ends the run again
      return false;
    }
    const key = keyPress(event);
    press(key);
    if (untypable(event)) {
      refuse([event.key]);
    } else if (key.character !== 0) {
      typed();
    }
    return false;
  });

  // The listeners catch the events on their way to the textarea, before xterm's; the
  // composition's go on to xterm as well, which shows the text being composed at the cursor.
  let composing = false;
  let keyComposed = false; // a letter being composed ended the key wait: its commit types nothing
  const listen = (type, listener) => terminal.element.addEventListener(type, listener, true);
  listen('compositionstart', () => {
    composing = true;
  });
  // At the key wait the console takes a key as it goes down: so a letter that a predictive keyboard
  // is still composing ends the wait at once.
  listen('compositionupdate', (event) => {
    if (!keyComposed && waitsForKey() && event.data) {
      keyComposed = type(event.data) > 0;
    }
  });
  listen('compositionend', (event) => {
    composing = false;
    if (!keyComposed) {
      type(event.data);
    }
    keyComposed = false;
    setTimeout(() => {
      // once the browser has put the committed text in the textarea too
      if (!composing) {
        textarea.value = '';
      }
    });
  });
  // An on-screen keyboard's Backspace on the empty textarea comes as a key event; some keyboards'
  // deletions come as input events instead (after a key event with keyCode 229): the console's
  // Backspace and Delete. One that the browser lets the page cancel is done here in its place; any
  // other (an input method's, an editing command's) once the input event reports it done.
  listen('beforeinput', (event) => {
    if (!composing && event.cancelable && event.inputType in deletionKeys) {
      event.preventDefault();
      press(deletionKeys[event.inputType]);
    }
  });
  listen('input', (event) => {
    if (composing) {
      return;
    }
    event.stopPropagation();
    if (event.inputType === 'insertText') {
      type(event.data);
    } else if (event.inputType === 'insertLineBreak') {
      type('\n');
    } else if (event.inputType in deletionKeys) {
      press(deletionKeys[event.inputType]);
    }
    textarea.value = '';
  });
  // A copy by the browser's own keys, which reach no handler of the terminal once the run has
  // ended, takes the selection that xterm put in the textarea: emptied once it is copied.
  listen('copy', () =>
    setTimeout(() => {
      textarea.value = '';
    }),
  );
  // The paste is not prevented, so that no browser or checker takes the terminal for a field that
  // refuses paste: the browser then puts the text in the textarea, and the input event that says
  // so empties it, as it does for every input.
  listen('paste', (event) => {
    event.stopPropagation();
    textarea.value = ''; // where xterm put the selection for the context menu
    type(event.clipboardData.getData('text/plain'));
  });
}
