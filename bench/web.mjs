// The benchmark rows of the WebAssembly build: the module's (the traced one that the page and Node
// run, and its line table), what the page fetches after a run for the
// run with virtual, and the one file's size raw and compressed
// as a server would send them (gzip -9, brotli at its best); one Node run's time beside one native
// run's; the page's time from navigation to its own first text and to the program's first text, in headless Chromium and Firefox, on localhost (the page tests' plain server) and
// on a slow link (400 kbit/s, 400 ms, served compressed); the same on the slow link as Chromium
// throttles it, served by the README's way of serving the page, python3's http.server before
// and serve.mjs after; and Lighthouse's mobile audit of the page served compressed. Not a test:
// it measures and prints.
//
// Usage, after `npm ci --prefix bench` (Lighthouse, for this benchmark only):
//   node bench/web.mjs BUILD_WEB NATIVE_PROGRAM [REPEAT]
//   e.g. node bench/web.mjs build-web build/figures-demo
// bench/run runs it with the other benchmarks and keeps what it prints in bench/results.md.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [site, native, repeat = '11'] = process.argv
  .slice(2)
  .map((argument, i) => (i < 2 ? resolve(argument) : argument));
const repeats = Number(repeat);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fromBuild = (path) => import(pathToFileURL(`${site}/web/${path}`).href);
// The page tests' support reads the build folder from the environment when it loads.
process.env.FIGURES_DEMO_WEB = site;
const { startServer } = await import('../tests/web/page-test-support.mjs');
const { chromium } = await fromBuild('node_modules/playwright-core/index.mjs');
const { default: puppeteer } = await fromBuild(
  'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js',
);
const browserPath = (name) =>
  execFileSync('sh', ['-c', `command -v ${name}`])
    .toString()
    .trim();
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// A static server of the build folder that compresses what it sends, as any real host does; with
// `link`, each response waits the link's latency and then comes at its rate. Its address and end.
const types = {
  '.html': 'text/html',
  '.mjs': 'text/javascript',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};
async function startCompressingServer(link) {
  const server = createServer(async (request, response) => {
    const path = join(site, decodeURIComponent(new URL(request.url, 'http://host').pathname));
    let body;
    try {
      body = gzipSync(readFileSync(statSync(path).isDirectory() ? join(path, 'index.html') : path));
    } catch {
      response.writeHead(404).end();
      return;
    }
    const pause = (ms) => new Promise((done) => setTimeout(done, ms));
    if (link) {
      await pause(link.latency);
    }
    response.writeHead(200, {
      'Content-Type': types[extname(path) || '.html'] ?? 'application/octet-stream',
      'Content-Encoding': 'gzip',
      'Content-Length': body.length,
    });
    const piece = link ? Math.ceil(link.bytesPerSecond / 100) : body.length; // every 10 ms
    for (let at = 0; at < body.length; at += piece) {
      response.write(body.subarray(at, at + piece));
      if (link) {
        await pause(10);
      }
    }
    response.end();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { origin: `http://127.0.0.1:${server.address().port}`, stop: () => server.close() };
}

// Milliseconds from the start of the navigation to the first paint of the page's text and to
// the terminal's first character, in a fresh browser context each time (nothing cached).
const watch = () => {
  const look = () => {
    if (/\S/.test(document.querySelector('.xterm-rows')?.textContent ?? '')) {
      window.programText = performance.now();
    } else {
      requestAnimationFrame(look);
    }
  };
  requestAnimationFrame(look);
};
const measured = () =>
  new Promise((done) => {
    const check = () =>
      window.programText
        ? done([
            performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
            window.programText,
          ])
        : setTimeout(check, 20);
    check();
  });
// With `throttle`, Chromium's own throttling of its network to that link, whatever the server.
async function firstTexts(browserName, origin, count, throttle) {
  const browser =
    browserName === 'Chromium'
      ? await chromium.launch({ executablePath: browserPath('chromium') })
      : await puppeteer.launch({
          browser: 'firefox',
          executablePath: browserPath('firefox-esr'),
          headless: true,
        });
  const pageTexts = [];
  const programTexts = [];
  for (let i = 0; i < count; ++i) {
    const context =
      browserName === 'Chromium'
        ? await browser.newContext()
        : await browser.createBrowserContext();
    const page = await context.newPage();
    if (throttle) {
      await (await context.newCDPSession(page)).send('Network.emulateNetworkConditions', {
        offline: false,
        latency: throttle.latency,
        downloadThroughput: throttle.bytesPerSecond,
        uploadThroughput: throttle.bytesPerSecond,
      });
    }
    await (page.addInitScript ?? page.evaluateOnNewDocument).call(page, watch);
    await page.goto(`${origin}/`);
    const [pageText, programText] = await page.evaluate(measured);
    pageTexts.push(pageText);
    programTexts.push(programText);
    await context.close();
  }
  await browser.close();
  return `page text ${median(pageTexts).toFixed(0)} ms, program text ${median(programTexts).toFixed(0)} ms`;
}

// Lighthouse's mobile audit (its default) in Debian's chromium: the three scores, and the first
// and the largest contentful paint and the layout shift behind the performance score.
async function lighthouseAudit(origin) {
  const bench = pathToFileURL(`${import.meta.dirname}/node_modules/`).href;
  const { default: lighthouse } = await import(new URL('lighthouse/core/index.js', bench).href);
  const { launch } = await import(new URL('chrome-launcher/dist/index.js', bench).href);
  const chrome = await launch({
    chromePath: browserPath('chromium'),
    chromeFlags: ['--headless=new', '--no-sandbox'],
  });
  try {
    const { lhr } = await lighthouse(`${origin}/`, {
      port: chrome.port,
      logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices'],
    });
    const score = (name) => Math.round(lhr.categories[name].score * 100);
    const audit = (name) => lhr.audits[name].displayValue;
    return (
      `performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
      `best practices ${score('best-practices')} (first contentful paint ${audit('first-contentful-paint')}, ` +
      `largest ${audit('largest-contentful-paint')}, layout shift ${audit('cumulative-layout-shift')})`
    );
  } finally {
    chrome.kill();
  }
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

const sizes = (name) => {
  if (!existsSync(`${site}/${name}`)) {
    return 'not built';
  }
  const bytes = readFileSync(`${site}/${name}`);
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });
  return (
    `${kib(bytes.length)} raw, ${kib(gzipSync(bytes, { level: 9 }).length)} gzip, ` +
    `${kib(brotli.length)} brotli`
  );
};
console.log(
  `module figures-demo-traced.wasm, the page's and Node's: ${sizes('figures-demo-traced.wasm')} (goal: < 24 KiB gzip)`,
);
console.log(
  `its line table figures-demo-traced.lines.json: ${sizes('figures-demo-traced.lines.json')}`,
);
// What the page fetches for the run with virtual, once the run has ended.
for (const name of [
  'figures-demo-virtual.wasm',
  'figures-demo-virtual.lines.json',
  'figures-demo-virtual.header.json',
  'figures-demo-traced.layout.json',
  'figures-demo-virtual.layout.json',
  'figures-demo-override.txt',
]) {
  console.log(`the run with virtual's ${name}: ${sizes(name)}`);
}
console.log(`one file figures-demo.html: ${sizes('figures-demo.html')}`);
console.log(
  `one run (median of ${repeats}): native ${runTime([native]).toFixed(1)} ms, ` +
    `Node ${runTime([process.execPath, `${site}/figures-demo.mjs`]).toFixed(1)} ms`,
);

const slowRepeats = Math.min(repeats, 5);
for (const [name, start, count, goals] of [
  ['localhost', () => startServer(site), repeats, 'goal: program text < 300 ms'],
  [
    '400 kbit/s, 400 ms, gzip',
    () => startCompressingServer({ latency: 400, bytesPerSecond: 400000 / 8 }),
    slowRepeats,
    'goals: page text < 1 s, program text < 3 s',
  ],
]) {
  const server = await start();
  for (const browserName of ['Chromium', 'Firefox']) {
    console.log(
      `page on ${name}, ${browserName} (median of ${count}): ` +
        `${await firstTexts(browserName, server.origin, count)} (${goals})`,
    );
  }
  server.stop();
}

// The README's way of serving the page, before (python3's http.server, which does not compress)
// and after (serve.mjs, gzip) it named serve.mjs, on the slow link as Chromium throttles it.
const slowLink = { latency: 400, bytesPerSecond: 400000 / 8 };
const { serve } = await import(pathToFileURL(`${site}/serve.mjs`).href);
for (const [name, start] of [
  ['python3 -m http.server', () => startServer(site)],
  [
    'node serve.mjs',
    async () => {
      const server = await serve(site, 0);
      return { origin: `http://127.0.0.1:${server.address().port}`, stop: () => server.close() };
    },
  ],
]) {
  const server = await start();
  console.log(
    `page served by ${name} on 400 kbit/s, 400 ms (Chromium's throttling), Chromium ` +
      `(median of ${slowRepeats}): ${await firstTexts('Chromium', server.origin, slowRepeats, slowLink)}`,
  );
  server.stop();
}

const compressing = await startCompressingServer();
console.log(
  `Lighthouse, mobile, served gzip: ${await lighthouseAudit(compressing.origin)} ` +
    '(goals: performance >= 95, layout shift < 0.1, accessibility and best practices 100)',
);
compressing.stop();
