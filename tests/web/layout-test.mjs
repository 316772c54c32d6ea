// The figures' layout that the build read from the DWARF of each traced module
// (TARGET.layout.json, cmake/object-layout.mjs) against what the compiler itself says of the same
// header in a probe built beside each module (layout_probe.cpp, run under Node's WASI), and both
// against the sizes that wasm32's 4-byte floats and pointers give. FIGURES_DEMO_WEB is the web
// build folder, FIGURES_DEMO_PROBES the two probes, the lesson's and the one with virtual.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import process from 'node:process';
import { test } from 'node:test';

const build = process.env.FIGURES_DEMO_WEB;
const probes = process.env.FIGURES_DEMO_PROBES.split(',');
const runner = new URL('./run-wasi-test.mjs', import.meta.url).pathname;

// Without virtual the objects hold r and h alone; with it, a table pointer first.
const plain = { size: 8, r: 0, h: 4, table: -1 };
const virtual = { size: 12, table: 0, r: 4, h: 8 };
const variants = [
  {
    module: 'figures-demo-traced',
    probe: probes[0],
    expected: { okr: { size: 4, r: 0 }, zilindr: plain, konus: plain },
  },
  {
    module: 'figures-demo-virtual',
    probe: probes[1],
    expected: { okr: { size: 4, r: 0 }, zilindr: virtual, konus: virtual },
  },
];

// The layout file's classes as the probe tells them: the size, r's and h's offsets, the table
// pointer's (-1 without one), and the table pointer's size.
function told(layout) {
  const classes = {};
  const sizes = new Set();
  for (const { name, size, fields } of layout.classes) {
    classes[name] = { size };
    for (const field of fields) {
      if (field.table) {
        sizes.add(field.size);
      }
      classes[name][field.table ? 'table' : field.name] = field.offset;
    }
    if (name !== 'okr') {
      classes[name].table ??= -1;
    }
  }
  return { classes, tableSizes: [...sizes] };
}

for (const { module, probe, expected } of variants) {
  test(`${module}: the layout from the DWARF is the compiler's, and wasm32's`, () => {
    const { pointer, ...compiled } = JSON.parse(execFileSync(process.execPath, [runner, probe]));
    const { classes, tableSizes } = told(
      JSON.parse(readFileSync(join(build, `${module}.layout.json`))),
    );
    assert.deepEqual(classes, compiled);
    assert.deepEqual(compiled, expected);
    assert.deepEqual(tableSizes, expected.konus.table < 0 ? [] : [pointer]);
  });
}
