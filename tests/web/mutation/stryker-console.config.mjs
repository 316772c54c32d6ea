// StrykerJS on the page's console (terminal-console.mjs) and its echo's rule
// (control-characters.mjs), each mutant judged by console_test alone: Node and xterm.js's headless
// terminal from the web build's npm install, no browser.
import base, { top } from './stryker.config.mjs';

export default {
  ...base,
  mutate: ['web/terminal-console.mjs', 'web/control-characters.mjs'],
  commandRunner: {
    command: `FIGURES_DEMO_WEB=${top}build-web node --test tests/web/console-test.mjs`,
  },
};
