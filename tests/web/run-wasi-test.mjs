// Runs a test binary of the WebAssembly build under Node's WASI with the process's arguments,
// standard streams and exit status: what qemu is for the ARM build. Usage: node run-wasi-test.mjs
// TEST.wasm [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { WASI } from 'node:wasi';

process.removeAllListeners('warning'); // Node calls its WASI experimental on every run

const [path, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [path, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(path));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
