// The traced module's line table, made at build time from the module's own DWARF, and the module
// as it is shipped, without the DWARF:
//
//   node line-table.mjs OBJCOPY OBJDUMP DWARFDUMP SYMBOLIZER DEBUG.wasm MODULE.wasm TABLE.json
//                       SOURCE_DIR CALLED FILE...
//
// DEBUG.wasm is the module as `wasm-opt -g` left it. MODULE.wasm is it less the DWARF's sections
// and the function names, which OBJCOPY drops leaving every other byte as it was, so every
// function's code stays in place. TABLE.json maps a code offset of MODULE.wasm, as a stack trace
// names a wasm frame (wasm-function[N]:0xOFFSET), to the frames at that offset that lie in one of
// the FILEs (paths relative to SOURCE_DIR), innermost first, with their inlining:
//
//   { files: [path...], called: [file...], functions: [name...],
//     frames: [[file, line, column, function]...], chains: [[frame...]...],
//     ranges: [[offset, chain]...] }
//
// Each range runs from its offset to the next one's; chain -1 marks code with none of the FILEs.
// called holds the files (as indices into files) whose functions' entries the trace tells as
// calls: the first CALLED of the FILEs.
import { execFileSync } from 'node:child_process';
import { rmSync, writeFileSync } from 'node:fs';
import { relative } from 'node:path';

const [
  objcopy,
  objdump,
  dwarfdump,
  symbolizer,
  debugModule,
  shippedModule,
  tableFile,
  sourceDir,
  called,
  ...files
] = process.argv.slice(2);
const run = (program, args, input) =>
  execFileSync(program, args, { input, maxBuffer: 1 << 28 }).toString();

run(objcopy, ['--strip-debug', '--remove-section=name', debugModule, shippedModule]);
// DWARF addresses count from the start of the code section's contents, which objdump gives as
// the section's address.
const codeStart = parseInt(
  /^ *\d+ CODE +[0-9a-f]+ ([0-9a-f]+)/m.exec(run(objdump, ['-h', shippedModule]))[1],
  16,
);

// For the symbolizer, without the names section: it would name a function after a data segment
// that stands at the same number there.
const nameless = `${debugModule}.nameless.wasm`;
run(objcopy, ['--remove-section=name', debugModule, nameless]);
// Where the DWARF, as wasm-opt rewrote it, leaves an outermost frame without its function, the
// function is the one whose code holds the address: the last that starts at or before it. The
// disassembly's first label is the code section's own.
const starts = Array.from(
  run(objdump, ['-d', debugModule]).matchAll(/^([0-9a-f]+) <(.*)>:$/gm),
  ([, at, name]) => [parseInt(at, 16) - codeStart, name],
).slice(1);
const functionAt = (address) => starts.findLast(([start]) => start <= address)?.[1] ?? '';

// The line table's rows: each row's address, and where a sequence of rows ends.
const rows = [];
for (const line of run(dwarfdump, ['--debug-line', nameless]).split('\n')) {
  const row = /^0x([0-9a-f]+)(?:\s+\d+){6}(.*)$/.exec(line);
  if (row) {
    rows.push({ address: parseInt(row[1], 16), end: row[2].includes('end_sequence') });
  }
}

// Each row's inline chain, innermost first, from one run of the symbolizer over all of them.
const addresses = [...new Set(rows.filter((row) => !row.end).map((row) => row.address))];
const answers = run(
  symbolizer,
  [`--obj=${nameless}`, '--inlines', '--relative-address', '--output-style=JSON'],
  addresses.map((address) => `0x${address.toString(16)}`).join('\n'),
);
rmSync(nameless);

const table = {
  files,
  called: files.slice(0, Number(called)).map((_, i) => i),
  functions: [],
  frames: [],
  chains: [],
  ranges: [],
};
const indexOf = (list, keys, value) => {
  const key = JSON.stringify(value);
  if (!keys.has(key)) {
    keys.set(key, list.push(value) - 1);
  }
  return keys.get(key);
};
const keys = { functions: new Map(), frames: new Map(), chains: new Map() };
const chainAt = new Map();
for (const answer of answers
  .trim()
  .split('\n')
  .map((line) => JSON.parse(line))) {
  const address = parseInt(answer.Address, 16);
  const chain = answer.Symbol.flatMap(({ FileName, Line, Column, FunctionName }, i, all) => {
    const file = files.indexOf(relative(sourceDir, FileName));
    const name = FunctionName || (i === all.length - 1 ? functionAt(address) : '');
    return file < 0
      ? []
      : [
          indexOf(table.frames, keys.frames, [
            file,
            Line,
            Column,
            indexOf(table.functions, keys.functions, name),
          ]),
        ];
  });
  chainAt.set(address, chain.length ? indexOf(table.chains, keys.chains, chain) : -1);
}

// Sorted by address, a sequence's end before a row at the same address; one range per change.
rows.sort((a, b) => a.address - b.address || b.end - a.end);
for (const { address, end } of rows) {
  const chain = end ? -1 : chainAt.get(address);
  const last = table.ranges.at(-1);
  if (last?.[0] === codeStart + address) {
    last[1] = chain;
  } else if (last?.[1] !== chain) {
    table.ranges.push([codeStart + address, chain]);
  }
}
writeFileSync(tableFile, JSON.stringify(table));
