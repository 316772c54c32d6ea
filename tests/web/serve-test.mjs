// The README's server of the page (web/serve.mjs): this machine only, gzip for clients that take
// it, nothing from outside its folder. Usage: FIGURES_DEMO_WEB=build-web node --test serve-test.mjs
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { gunzipSync } from 'node:zlib';
import assert from 'node:assert/strict';

const site = process.env.FIGURES_DEMO_WEB;
const { serve } = await import(pathToFileURL(`${site}/serve.mjs`).href);
let server;
before(async () => (server = await serve(site, 0)));
after(() => server?.close());

// The response to GET `path` (sent as it is) with the request's `headers`: status, headers, body.
const get = (path, headers = {}) =>
  new Promise((resolve, reject) => {
    request({ host: '127.0.0.1', port: server.address().port, path, headers }, (response) => {
      const pieces = [];
      response.on('data', (piece) => pieces.push(piece));
      response.on('end', () =>
        resolve({
          status: response.statusCode,
          headers: response.headers,
          body: Buffer.concat(pieces),
        }),
      );
    })
      .on('error', reject)
      .end();
  });

test('it listens on the loopback address alone', () => {
  assert.equal(server.address().address, '127.0.0.1');
});

test('each file comes gzipped to a client that takes gzip, as it is to one that does not, with its type', async () => {
  for (const [path, file, type] of [
    ['/', 'index.html', 'text/html; charset=utf-8'],
    ['/xterm.js', 'xterm.js', 'text/javascript'],
    ['/figures-demo-traced.wasm', 'figures-demo-traced.wasm', 'application/wasm'],
  ]) {
    const bytes = readFileSync(`${site}/${file}`);
    const zipped = await get(path, { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(zipped.headers['content-encoding'], 'gzip', path);
    assert.equal(zipped.headers['content-type'], type, path);
    assert.ok(gunzipSync(zipped.body).equals(bytes), path);
    const plain = await get(path);
    assert.equal(plain.headers['content-encoding'], undefined, path);
    assert.ok(plain.body.equals(bytes), path);
  }
});

test('a path outside its folder, or of no file, is not found', async () => {
  // The source folder's CMakeLists.txt is one level above the build folder.
  for (const path of [
    '/..%2fCMakeLists.txt',
    '/%2e%2e%2fCMakeLists.txt',
    '/web/..%2f..%2fCMakeLists.txt',
    '/no-such-file',
    '/web',
  ]) {
    assert.equal((await get(path)).status, 404, path);
  }
});
