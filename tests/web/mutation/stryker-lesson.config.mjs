// StrykerJS on the lesson's logic (lesson.mjs), which is pure: each mutant judged by its Node
// tests alone, with facts and traces written by hand, in the copy's web/ and tests/web/.
import base from './stryker.config.mjs';

export default {
  ...base,
  mutate: ['web/lesson.mjs'],
  commandRunner: { command: 'node --test tests/web/lesson-test.mjs' },
  concurrency: 4,
};
