// The console's key protocol on both sides of the module's imports: the codes that the module's
// key table names, the code page 866 bytes of its texts and the numbers of the host's keyboards
// (key_protocol_dump.cpp, run under Node's WASI) against the hosts' (web/key-protocol.mjs,
// web/module.mjs), entry by entry. FIGURES_DEMO_DUMP is the dump's module.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import process from 'node:process';
import { test } from 'node:test';
import { controlKeys, cp866Bytes, cp866Text, virtualKeys } from '../../web/key-protocol.mjs';
import { keyboards } from '../../web/module.mjs';

const runner = new URL('./run-wasi-test.mjs', import.meta.url).pathname;
const module = JSON.parse(execFileSync(process.execPath, [runner, process.env.FIGURES_DEMO_DUMP]));
// The module's names are C++'s (page_up); the page spells the same names in camelCase (pageUp).
const camelCase = (name) => name.replace(/_([a-z0-9])/g, (_, next) => next.toUpperCase());
const inCamelCase = (table) =>
  Object.fromEntries(Object.entries(table).map(([name, value]) => [camelCase(name), value]));
const moduleVirtualKeys = inCamelCase(module.virtual_keys);
const moduleControlKeys = inCamelCase(module.control_keys);

test("each virtual-key code and control-key-state bit of the key table is the page's", () => {
  for (const [table, page] of [
    [moduleVirtualKeys, virtualKeys],
    [moduleControlKeys, controlKeys],
  ]) {
    for (const [name, value] of Object.entries(table)) {
      assert.equal(page[name], value, name);
    }
  }
  // Every control-key bit that the page sets, the table knows.
  assert.deepEqual(Object.keys(moduleControlKeys).sort(), Object.keys(controlKeys).sort());
});

test("each character of the texts has the page's code page 866 byte", () => {
  const characters = module.cp866.map(([code]) => String.fromCodePoint(code));
  assert.ok(characters.includes('Ё') && characters.includes('я'), 'the Russian letters are there');
  for (const [code, byte] of module.cp866) {
    assert.equal(
      cp866Bytes.get(String.fromCodePoint(code)),
      byte,
      `U+${code.toString(16).toUpperCase()}`,
    );
  }
});

test('the text of bytes is ASCII in the lower half, under Node as in a browser', () => {
  // Node's own decoder swaps 1A, 1C and 7F; the program's Ctrl+Z and DEL must read as themselves.
  const ascii = Array.from({ length: 128 }, (_, byte) => byte);
  assert.equal(cp866Text(ascii), String.fromCharCode(...ascii));
  assert.equal(cp866Text([0x8f, 0xe0, 0xf1, 0xb3]), 'Прё│');
});

test("the host's keyboards have the module's numbers", () => {
  assert.deepEqual(keyboards, inCamelCase(module.keyboards));
});
