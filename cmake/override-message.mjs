// The compiler's message on a variant of the lesson that must not compile, as the compiler prints
// it:
//
//   node override-message.mjs MESSAGE.txt COMPILER ARGUMENT...
//
// Run in the source folder with the source file's relative path among the ARGUMENTs and the
// variant overlaid on the lesson's header, so that its paths read as the lesson's own. A variant that compiles (a lesson whose function is virtual
// already) has no message: MESSAGE.txt is then empty.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const [messageFile, compiler, ...args] = process.argv.slice(2);
const run = spawnSync(compiler, [...args, '-fsyntax-only', '-fno-color-diagnostics'], {
  encoding: 'utf8',
});
if (run.error) {
  throw run.error;
}
writeFileSync(messageFile, run.status === 0 ? '' : run.stderr);
