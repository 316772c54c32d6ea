// A copy of what the build of the program reads from the source folder, for the tests that edit
// the lesson and build it again.
import { cpSync } from 'node:fs';
import { join } from 'node:path';

const buildInputs = [
  'CMakeLists.txt',
  'CMakePresets.json',
  'cmake',
  'console',
  'numbers',
  'lesson',
  'program',
  'web',
];

export function copySourceTree(source, copy) {
  for (const entry of buildInputs) {
    cpSync(join(source, entry), join(copy, entry), { recursive: true });
  }
}
