// The traced module's line table, made at build time from the module's own DWARF, and the module
// as it is shipped, without the DWARF:
//
//   node line-table.mjs DWARFDUMP SYMBOLIZER DEBUG.wasm MODULE.wasm TABLE.json SOURCE_DIR FILE...
//
// DEBUG.wasm is the module as `wasm-opt -g` left it. MODULE.wasm gets its sections less the
// DWARF's and the function names, byte for byte, so every function's code stays as it was.
// TABLE.json maps a code offset of MODULE.wasm, as a stack trace names a wasm frame
// (wasm-function[N]:0xOFFSET), to the frames at that offset that lie in one of the FILEs (paths
// relative to SOURCE_DIR), innermost first, with their inlining:
//
//   { files: [path...], functions: [name...], frames: [[file, line, function]...],
//     chains: [[frame...]...], ranges: [[offset, chain]...] }
//
// Each range runs from its offset to the next one's; chain -1 marks code with none of the FILEs.
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { relative } from 'node:path';

const [dwarfdump, symbolizer, debugModule, shippedModule, tableFile, sourceDir, ...files] =
  process.argv.slice(2);

// A reader of the module's bytes from `at`: unsigned LEB128 numbers and names.
function reader(bytes, at) {
  const read = {
    at,
    number() {
      let value = 0;
      for (let shift = 0; ; shift += 7) {
        const byte = bytes[read.at++];
        value += (byte & 0x7f) * 2 ** shift;
        if (byte < 0x80) {
          return value;
        }
      }
    },
    name() {
      const length = read.number();
      read.at += length;
      return new TextDecoder().decode(bytes.subarray(read.at - length, read.at));
    },
  };
  return read;
}

// The module's sections: { id, name (of a custom section), start, payload, end } over its bytes.
function sections(bytes) {
  const list = [];
  const read = reader(bytes, 8); // after the magic number and the version
  while (read.at < bytes.length) {
    const start = read.at;
    const id = bytes[read.at++];
    const size = read.number();
    const payload = read.at;
    const name = id === 0 ? read.name() : null;
    list.push({ id, name, start, payload, end: payload + size });
    read.at = payload + size;
  }
  return list;
}

// The module without the sections that `drop` picks.
function without(bytes, drop) {
  const kept = sections(bytes).filter((section) => !drop(section));
  return Buffer.concat([bytes.subarray(0, 8), ...kept.map((s) => bytes.subarray(s.start, s.end))]);
}

// Each function body's place, as [start, end, name] counted from the code section's contents, with
// its name from the names section.
function functionBodies(bytes) {
  const all = sections(bytes);
  const section = (test) => all.find(test);
  let imported = 0;
  const imports = section(({ id }) => id === 2);
  if (imports) {
    const read = reader(bytes, imports.payload);
    for (let count = read.number(); count > 0; --count) {
      read.name();
      read.name();
      const kind = bytes[read.at++];
      if (kind === 0) { // a function: its type
        ++imported;
        read.number();
      } else if (kind === 3) { // a global: its type and mutability
        read.at += 2;
      } else { // a table's element type, then a table's or a memory's limits
        read.at += kind === 1 ? 1 : 0;
        const flags = bytes[read.at++];
        read.number();
        if (flags & 1) {
          read.number();
        }
      }
    }
  }
  const names = new Map();
  const nameSection = section(({ name }) => name === 'name');
  if (nameSection) {
    const read = reader(bytes, nameSection.payload);
    read.name();
    while (read.at < nameSection.end) {
      const id = bytes[read.at++];
      const end = read.number() + read.at;
      if (id === 1) { // the function names
        for (let count = read.number(); count > 0; --count) {
          names.set(read.number(), read.name());
        }
      }
      read.at = end;
    }
  }
  const code = section(({ id }) => id === code_section);
  const read = reader(bytes, code.payload);
  const bodies = [];
  for (let count = read.number(), index = imported; count > 0; --count, ++index) {
    const size = read.number();
    bodies.push([read.at - code.payload, read.at - code.payload + size, names.get(index) ?? '']);
    read.at += size;
  }
  return bodies;
}

const code_section = 10;
const debug = readFileSync(debugModule);
const shipped = without(debug, ({ name }) => name === 'name' || name?.startsWith('.debug_'));
writeFileSync(shippedModule, shipped);
// DWARF addresses count from the start of the code section's contents.
const codeStart = sections(shipped).find(({ id }) => id === code_section).payload;

// For the symbolizer, without the names section: it would name a function after a data segment
// that stands at the same number there.
const nameless = `${debugModule}.nameless.wasm`;
writeFileSync(nameless, without(debug, ({ name }) => name === 'name'));
// Where the DWARF, as wasm-opt rewrote it, leaves an outermost frame without its function, the
// function is the one whose body holds the address.
const bodies = functionBodies(debug);
const functionAt = (address) =>
  bodies.find(([start, end]) => start <= address && address < end)?.[2] ?? '';

// The line table's rows: each row's address, and where a sequence of rows ends.
const rows = [];
const dump = execFileSync(dwarfdump, ['--debug-line', nameless], { maxBuffer: 1 << 28 });
for (const line of dump.toString().split('\n')) {
  const row = /^0x([0-9a-f]+)(?:\s+\d+){6}(.*)$/.exec(line);
  if (row) {
    rows.push({ address: parseInt(row[1], 16), end: row[2].includes('end_sequence') });
  }
}

// Each row's inline chain, innermost first, from one run of the symbolizer over all of them.
const starts = [...new Set(rows.filter((row) => !row.end).map((row) => row.address))];
const answers = execFileSync(symbolizer,
  [`--obj=${nameless}`, '--inlines', '--relative-address', '--output-style=JSON'],
  { input: starts.map((address) => `0x${address.toString(16)}`).join('\n'), maxBuffer: 1 << 28 });
rmSync(nameless);

const table = { files, functions: [], frames: [], chains: [], ranges: [] };
const indexOf = (list, keys, value) => {
  const key = JSON.stringify(value);
  if (!keys.has(key)) {
    keys.set(key, list.push(value) - 1);
  }
  return keys.get(key);
};
const keys = { functions: new Map(), frames: new Map(), chains: new Map() };
const chainAt = new Map();
for (const answer of answers.toString().trim().split('\n').map((line) => JSON.parse(line))) {
  const address = parseInt(answer.Address, 16);
  const chain = answer.Symbol.flatMap(({ FileName, Line, FunctionName }, i, all) => {
    const file = files.indexOf(relative(sourceDir, FileName));
    const name = FunctionName || (i === all.length - 1 ? functionAt(address) : '');
    return file < 0 ? [] : [indexOf(table.frames, keys.frames,
      [file, Line, indexOf(table.functions, keys.functions, name)])];
  });
  chainAt.set(address,
              chain.length ? indexOf(table.chains, keys.chains, chain) : -1);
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
