// The page's input beyond plain key presses, in Chromium (playwright-core) and Firefox
// (puppeteer-core): on-screen keyboards, input methods, paste and copy. The console's line editing
// is console-test.mjs's, under Node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ended,
  expectScreen,
  expectStatus,
  pause,
  press,
  rows,
  screen,
  session,
  typeLines,
} from './page-test-support.mjs';

const waitingForRadius = ['', 'Конус u', 'Введите радиус'];

// In the page: the deletion by the editing command `command` ('delete' or 'forwardDelete') of a
// character that the keyboard believes the terminal's textarea holds, as an input event.
function deleteInTextarea(command) {
  const textarea = document.querySelector('.xterm-helper-textarea');
  textarea.value = 'x';
  const at = command === 'delete' ? 1 : 0;
  textarea.setSelectionRange(at, at);
  document.execCommand(command);
}

// What each driver can do, as an on-screen keyboard, an input method and a clipboard would.
export const drivers = {
  chromium: {
    // Text with no key event, as an on-screen keyboard sends it.
    type: (page, text) => page.keyboard.insertText(text),
    // An on-screen keyboard's key event that names no key (key "Unidentified", keyCode 229), then
    // its text.
    async unidentified(page, text) {
      const cdp = await page.context().newCDPSession(page);
      const key = { key: 'Unidentified', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await cdp.send('Input.insertText', { text });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    },
    // An input method's composition, shown as `updates` and then committed.
    async compose(page, updates, committed) {
      const cdp = await page.context().newCDPSession(page);
      for (const text of updates) {
        await cdp.send('Input.imeSetComposition', {
          text,
          selectionStart: text.length,
          selectionEnd: text.length,
        });
      }
      return async () => cdp.send('Input.insertText', { text: committed });
    },
    // A deletion that comes as an input event after a key event with keyCode 229.
    async deletion(page, command) {
      const cdp = await page.context().newCDPSession(page);
      const key = { key: 'Unidentified', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await page.evaluate(deleteInTextarea, command);
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    },
    async setClipboard(page, text) {
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      await page.evaluate((text) => navigator.clipboard.writeText(text), text);
    },
    // The paste event alone, as a context menu's Paste sends it.
    pasteEvent: (page, text) =>
      page.evaluate((text) => {
        const clipboardData = new DataTransfer();
        clipboardData.setData('text/plain', text);
        document
          .querySelector('.xterm-helper-textarea')
          .dispatchEvent(
            new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true }),
          );
      }, text),
  },
  firefox: {
    // puppeteer types a character without key events through the editor's insertText command.
    async type(page, text) {
      for (const character of text) {
        await page.keyboard.sendCharacter(character);
      }
    },
    // WebDriver sends no keyCode 229: the key event is made in the page, with its key alone.
    async unidentified(page, text) {
      await page.evaluate((text) => {
        const textarea = document.querySelector('.xterm-helper-textarea');
        const key = { key: 'Unidentified', bubbles: true, cancelable: true };
        textarea.dispatchEvent(new KeyboardEvent('keydown', key));
        document.execCommand('insertText', false, text);
        textarea.dispatchEvent(new KeyboardEvent('keyup', key));
      }, text);
    },
    async deletion(page, command) {
      await page.evaluate(() =>
        document
          .querySelector('.xterm-helper-textarea')
          .dispatchEvent(
            new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true, cancelable: true }),
          ),
      );
      await page.evaluate(deleteInTextarea, command);
    },
    // The page's clipboard without a prompt needs Firefox's pref dom.events.testing.asyncClipboard.
    setClipboard: (page, text) =>
      page.evaluate((text) => navigator.clipboard.writeText(text), text),
  },
};

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());
const textarea = (page) =>
  page.evaluate(() => document.querySelector('.xterm-helper-textarea').value);
const statusText = (page) => page.evaluate(() => document.getElementById('status').textContent);
const notice = (page) =>
  page.evaluate(() => {
    const element = document.querySelector('.terminal-notice');
    return element.hidden ? null : element.textContent;
  });

// Selects the terminal's rows `from` to `to` with the mouse, from the left edge of their first
// column to the right edge of their last: a selection begins and ends at the cell edge nearest the
// mouse.
async function selectRows(page, from, to) {
  const box = await page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen');
    screen.scrollIntoView({ block: 'start' }); // a mouse outside the window selects nothing
    const { x, y, width, height } = screen.getBoundingClientRect();
    return { x, y, width, height };
  });
  const rowHeight = box.height / rows;
  await page.mouse.move(box.x + 1, box.y + (from + 0.5) * rowHeight);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 1, box.y + (to + 0.5) * rowHeight);
  await page.mouse.up();
}

// `browser` is "chromium" or "firefox"; `open` gives a page whose terminal has the keyboard.
export function pageInputTests(open, browser) {
  const driver = drivers[browser];

  test('an on-screen keyboard types the numbers, with or without key events, and ends the key wait', async () => {
    const page = await open();
    await expectScreen(page, waitingForRadius);
    await driver.type(page, '2.5');
    await page.keyboard.press('Enter');
    await driver.unidentified(page, '4');
    await driver.unidentified(page, '\n'); // its Enter, as a line break
    await expectScreen(page, session);
    assert.equal(await statusText(page), '');
    await driver.type(page, 'ж');
    await expectStatus(page, ended(0));
    await expectScreen(page, session); // the letter is not echoed
    assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
    await page.close();
  });

  test("an on-screen keyboard's deletions that come as input events edit as Backspace and Delete do", async () => {
    for (const keys of [
      ['2.55', 'delete'],
      ['2.x5', 'ArrowLeft', 'ArrowLeft', 'forwardDelete'],
    ]) {
      const page = await open();
      await expectScreen(page, waitingForRadius);
      for (const key of keys) {
        if (key.startsWith('Arrow')) {
          await page.keyboard.press(key);
        } else if (/^[a-z]/i.test(key)) {
          await driver.deletion(page, key);
        } else {
          await page.keyboard.type(key);
        }
      }
      await page.keyboard.press('Enter');
      await typeLines(page, '4');
      await expectScreen(page, session, keys.join(' '));
      assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
      await page.close();
    }
  });

  if (driver.compose) {
    test('at the key wait a letter still being composed ends the wait', async () => {
      const page = await open();
      await typeLines(page, '2.5', '4');
      await expectScreen(page, session);
      await page.waitForFunction(() =>
        document.getElementById('transcript').textContent.includes('Для выхода'),
      );
      const commit = await driver.compose(page, ['ж'], 'жук');
      await expectStatus(page, ended(0));
      await commit();
      await pause(100);
      assert.deepEqual(await screen(page), session); // not echoed
      await page.close();
    });

    test("an input method's composition enters the line when it is committed", async () => {
      const page = await open();
      const commit = await driver.compose(page, ['2', '2.', '2,5'], '2.5');
      await pause(300);
      await expectScreen(page, waitingForRadius); // nothing typed while it composes
      await commit();
      await page.keyboard.press('Enter');
      await (await driver.compose(page, ['4'], '4'))();
      await page.keyboard.press('Enter');
      await expectScreen(page, session);
      await pause(100);
      assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
      await page.close();
    });
  }

  test(
    'Ctrl+V, Shift+Insert and the paste event paste; a line break hands the line over and the ' +
      'rest waits in order; at the key wait the first character ends it, the rest goes with ' +
      'the run',
    async () => {
      const page = await open();
      await expectScreen(page, waitingForRadius);
      const paste = async (modifier, key, text) => {
        await driver.setClipboard(page, text);
        await press(page, key, modifier);
      };
      await paste('Control', 'KeyV', '2.');
      await paste('Shift', 'Insert', '5\r\n4');
      await page.keyboard.press('Enter');
      await expectScreen(page, session);
      await paste('Control', 'KeyV', ''); // nothing pasted: the wait goes on
      await pause(300);
      assert.equal(await statusText(page), '');
      await paste('Shift', 'Insert', 'xyz');
      await expectStatus(page, ended(0));
      await expectScreen(page, session); // the x ended the wait, not echoed
      await page.click('#again');
      await pause(300);
      await expectScreen(page, waitingForRadius); // y and z went with the run
      if (driver.pasteEvent) {
        await driver.pasteEvent(page, '2.5\n4\n');
      } else {
        await driver.setClipboard(page, '2.5\n4\n');
        await press(page, 'KeyV', 'Control');
      }
      await expectScreen(page, session);
      assert.equal(await statusText(page), '');
      assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
      await page.close();
    },
  );

  test('a character that code page 866 lacks is not typed, and the page says so', async () => {
    const page = await open();
    await expectScreen(page, waitingForRadius);
    await driver.type(page, '2😀');
    assert.match(await notice(page), /Not typed: 😀 \(U\+1F600\)/);
    await driver.setClipboard(page, '.€5\u0003\n');
    await press(page, 'KeyV', 'Control');
    assert.match(await notice(page), /Not typed: € \(U\+20AC\), U\+0003\./);
    await typeLines(page, '4');
    await expectScreen(page, session); // the rest was typed, and the Ctrl+C did not end the run
    assert.equal(await notice(page), null);
    await page.close();
  });

  test(
    'Ctrl+C and Ctrl+Shift+C copy a selection as its text, without ending the run; Ctrl+C ' +
      'then ends it',
    async () => {
      const page = await open();
      await expectScreen(page, waitingForRadius);
      await driver.setClipboard(page, '');
      await selectRows(page, 1, 2);
      await press(page, 'KeyC', 'Control');
      // The prompt ends in two blanks.
      assert.equal(await clipboard(page), 'Конус u\nВведите радиус  ');
      await typeLines(page, '2.5', '4'); // the run goes on, and nothing was typed
      await expectScreen(page, session);
      await selectRows(page, 9, 9);
      await page.keyboard.down('Control');
      await press(page, 'KeyC', 'Shift');
      await page.keyboard.up('Control');
      assert.equal(await clipboard(page), 'Цилиндр u');
      await pause(300);
      assert.equal(await statusText(page), ''); // the key wait goes on
      await press(page, 'KeyC', 'Control'); // no selection now: an ordinary key at the key wait
      await expectStatus(page, ended(0));
      await selectRows(page, 11, 11);
      await press(page, 'KeyC', 'Control');
      assert.equal(await clipboard(page), '        Объем             78.5398');
      assert.equal(await textarea(page), '', "xterm's textarea keeps no text");
      await page.close();
    },
  );
}
