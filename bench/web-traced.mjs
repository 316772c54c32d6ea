// The traced module's size, raw and compressed by gzip -9: the shipped module, its line table and
// its facts, and the module as built with its DWARF, from which the table is made.
// Not a test: it measures and prints.
//
// Usage: node bench/web-traced.mjs BUILD_WEB
//   e.g. node bench/web-traced.mjs build-web
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const [site] = process.argv.slice(2);
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const rows = [
  ['`figures-demo-traced.wasm`', 'figures-demo-traced.wasm'],
  ['`figures-demo-traced.lines.json`', 'figures-demo-traced.lines.json'],
  ['`figures-demo-traced.facts.json`', 'figures-demo-traced.facts.json'],
  ['the traced module with its DWARF', 'web/linked/figures-demo-traced.debug.wasm'],
];
console.log('| file | raw | gzip -9 |\n|---|---|---|');
for (const [label, file] of rows) {
  const bytes = readFileSync(join(site, file));
  console.log(`| ${label} | ${kib(bytes.length)} | ${kib(gzipSync(bytes, { level: 9 }).length)} |`);
}
