// Serves the page from the folder this script is in, to this machine alone, compressed with gzip
// for every client that takes it. Usage: node build-web/serve.mjs, then open
// http://127.0.0.1:8000/.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.mjs': 'text/javascript',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// A server of the folder `root` on `port` (0: any free one) of 127.0.0.1; resolves once it listens.
export async function serve(root, port) {
  const server = createServer(async (request, response) => {
    let path = normalize(
      join(root, decodeURIComponent(new URL(request.url, 'http://host').pathname)),
    );
    if (path.endsWith(sep)) {
      path = join(path, 'index.html');
    }
    let body;
    try {
      if (!path.startsWith(root + sep)) {
        throw new Error('outside the folder');
      }
      body = await readFile(path);
    } catch {
      response.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': types[extname(path)] ?? 'application/octet-stream',
      Vary: 'Accept-Encoding',
    };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = await promisify(gzip)(body);
      headers['Content-Encoding'] = 'gzip';
    }
    response.writeHead(200, { ...headers, 'Content-Length': body.length }).end(body);
  });
  await new Promise((resolve, reject) =>
    server.once('error', reject).listen(port, '127.0.0.1', resolve),
  );
  return server;
}

const script = fileURLToPath(import.meta.url); // Node 18 has no import.meta.filename
if (process.argv[1] === script) {
  await serve(dirname(script), 8000);
  console.log('Serving the page at http://127.0.0.1:8000/ (Ctrl+C ends it)');
}
