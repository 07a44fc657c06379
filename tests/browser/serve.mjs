// A static server for the page on loopback: only the page's own files, with the types
// browsers insist on (application/wasm for streaming compilation).
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';

const kFiles = {
  '/': ['index.html', 'text/html; charset=utf-8'],
  '/index.html': ['index.html', 'text/html; charset=utf-8'],
  '/glyphery.js': ['glyphery.js', 'text/javascript'],
  '/glyphery.wasm': ['glyphery.wasm', 'application/wasm'],
  '/glyphery.data': ['glyphery.data', 'application/octet-stream'],
};

// Serves dir's page on 127.0.0.1:port (0: a free port); resolves to {server, url}.
export function serve(dir, port = 0) {
  const server = createServer(async (req, res) => {
    const path = new URL(req.url, 'http://localhost').pathname;
    const entry = kFiles[path];
    if (!entry || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, {'Content-Type': 'text/plain'});
      res.end('not found\n');
      return;
    }
    try {
      const body = await readFile(join(dir, entry[0]));
      res.writeHead(200, {'Content-Type': entry[1], 'Cache-Control': 'no-cache'});
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(500, {'Content-Type': 'text/plain'});
      res.end('cannot read ' + entry[0] + '\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

// node serve.mjs DIR [PORT]: serves until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  const {url} = await serve(dir, Number(port || 8000));
  console.log(`Glyphery is served on ${url} (Ctrl-C stops it)`);
}
