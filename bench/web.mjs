// The benchmark rows of the WebAssembly build: the page's time from navigation to its first text
// in headless Chromium from a local static server, the module's size raw and compressed as a
// server would send it (gzip -9, brotli at its best), and one Node run's time beside one native
// run's. Not a test: it measures and prints.
//
// Usage: node bench/web.mjs BUILD_WEB NATIVE_PROGRAM [REPEAT]
//   e.g. node bench/web.mjs build-web build/figures-demo
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [site, native, repeat = '11'] = process.argv.slice(2).map((argument, i) =>
  i < 2 ? resolve(argument) : argument);
const repeats = Number(repeat);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page, each time in a fresh browser context (nothing cached): milliseconds from the start
// of the navigation until the terminal first shows a character.
async function firstText() {
  const { chromium } = await import(
    pathToFileURL(`${site}/web/node_modules/playwright-core/index.mjs`).href);
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', site],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  const [line] = await once(server.stdout, 'data');
  const origin = `http://127.0.0.1:${/port (\d+)/.exec(line.toString())[1]}`;
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const browser = await chromium.launch({ executablePath });
  const times = [];
  for (let i = 0; i < repeats; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${origin}/`);
    times.push(await page.evaluate(() => new Promise((done) => {
      const shown = () => /\S/.test(document.querySelector('.xterm-rows')?.textContent ?? '');
      const look = () => (shown() ? done(performance.now()) : requestAnimationFrame(look));
      look();
    })));
    await context.close();
  }
  await browser.close();
  server.kill();
  return median(times);
}

// One whole run with the session's input and no controlling terminal, in milliseconds.
function runTime(command) {
  const times = [];
  for (let i = 0; i < repeats; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(command[0], command.slice(1), { input: '2.5\n4\n', detached: true });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status !== 0) {
      throw new Error(`${command.join(' ')} ended with ${run.status}`);
    }
  }
  return median(times);
}

const module = readFileSync(`${site}/figures-demo.wasm`);
const kib = (bytes) => `${(bytes.length / 1024).toFixed(1)} KiB`;
const brotli = brotliCompressSync(module, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });
console.log(`module figures-demo.wasm: ${kib(module)} raw, ` +
            `${kib(gzipSync(module, { level: 9 }))} gzip (goal: < 24), ${kib(brotli)} brotli`);
console.log(`one run (median of ${repeats}): native ${runTime([native]).toFixed(1)} ms, ` +
            `Node ${runTime([process.execPath, `${site}/figures-demo.mjs`]).toFixed(1)} ms`);
console.log(`page, navigation to first text (median of ${repeats}): ` +
            `${(await firstText()).toFixed(0)} ms (goal: < 300)`);
