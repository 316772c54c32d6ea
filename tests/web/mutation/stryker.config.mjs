// StrykerJS on the scripts of the page and of the module's hosts, the page's input included: each
// mutant judged by mutant-tests.sh, in a copy of web/ and tests/web/ of its own. Run from the
// clone's top, after the web and dev builds (CONTRIBUTING.md says how).
import { fileURLToPath } from 'node:url';

export const top = fileURLToPath(new URL('../../..', import.meta.url));

export default {
  mutate: ['web/keys.mjs', 'web/module.mjs', 'web/terminal-input.mjs'],
  testRunner: 'command',
  commandRunner: { command: `sh tests/web/mutation/mutant-tests.sh ${top}` },
  // The copy holds web/ and tests/web/ only; the builds are used where they are.
  ignorePatterns: [
    '/*',
    '!/web',
    '!/tests',
    '/tests/*',
    '!/tests/web',
    '/tests/web/mutation/node_modules',
  ],
  tempDirName: 'build-mutation', // beside the other build folders, which git ignores
  concurrency: 4,
  reporters: ['clear-text', 'progress'],
};
