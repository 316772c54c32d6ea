// The trace in headless Chromium (playwright-core) and Firefox (puppeteer-core over WebDriver
// BiDi): the README's session gives the same events as under Node, whose own test ties them to the
// source (trace-test.mjs). Each browser names its wasm frames in its own stack traces, from which
// the trace reads the code offsets. Usage: FIGURES_DEMO_WEB=build-web node --test
// trace-test-browsers.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { serveSite, site } from './page-test-support.mjs';
import { traceRunOnNode } from './trace-run.mjs';

const origin = serveSite();
const command = (name) =>
  execFileSync('sh', ['-c', `command -v ${name}`])
    .toString()
    .trim();

// The events of the run in a page of the served build folder, with the module as a page fetches it.
function inPage(page) {
  return page.evaluate(async (input) => {
    const { traceRun } = await import('/web/tests/trace-run.mjs');
    return traceRun(
      {
        ...(await import('/module.mjs')),
        ...(await import('/trace.mjs')),
        module: await WebAssembly.compileStreaming(fetch('/figures-demo-traced.wasm')),
        table: await (await fetch('/figures-demo-traced.lines.json')).json(),
      },
      input,
    );
  }, '2.5\n4\n');
}

const browsers = {
  chromium: () => chromium.launch({ executablePath: command('chromium') }),
  firefox: () =>
    puppeteer.launch({
      browser: 'firefox',
      executablePath: command('firefox-esr'),
      headless: true,
    }),
};
for (const [name, launch] of Object.entries(browsers)) {
  test(`${name}: the same trace as under Node`, async () => {
    const browser = await launch();
    try {
      const page = await browser.newPage();
      await page.goto(`${origin()}/trace.mjs`); // a page of the same origin, without the program
      assert.deepEqual(await inPage(page), await traceRunOnNode(site, '2.5\n4\n'));
    } finally {
      await browser.close();
    }
  });
}
