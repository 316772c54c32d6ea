// StrykerJS on the page's console (terminal-console.mjs, terminal-input.mjs), as
// stryker.config.mjs does, but judged by the table of key events and the page tests that type into
// the terminal alone: the Node entry does not load the console, and the rest of the page tests
// would only make each mutant's run slower.
import base, { top } from './stryker.config.mjs';

const typing = '^(typing|Backspace|text after|Shift, Ctrl|Ctrl\\+Z|Ctrl\\+C|the keyboard alone|' +
  'an on-screen|an input method|Ctrl\\+V|a character|Left, Right|Esc after|random edits|keys typed)';

export default {
  ...base,
  mutate: ['web/terminal-console.mjs', 'web/terminal-input.mjs'],
  commandRunner: { command: `sh tests/web/mutation/mutant-tests.sh ${top} '${typing}'` },
  concurrency: 8,
};
