// A static server for the page on loopback, as the score service's --web-root serves
// it: the files of the page's folder (one level, no hidden names), the types browsers
// insist on (application/wasm for streaming compilation), brotli twins for browsers
// that take them, content-hashed names cached for a year and the rest revalidated by
// ETag. It also counts what it sends, for the benchmarks.
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {join} from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const kName = /^[A-Za-z0-9_-][A-Za-z0-9_.-]*$/;
const kHashed = /^[^.]+(\.[^.]+)*\.[0-9a-fA-F]{16,64}\.[^.]+$/;

// Serves dir's page on 127.0.0.1:port (0: a free port); resolves to {server, url, sent},
// sent a list of {path, status, bytes, encoding} (bytes: the body as sent) for every
// request.
export function serve(dir, port = 0) {
  const sent = [];
  const server = createServer(async (req, res) => {
    let path = new URL(req.url, 'http://localhost').pathname;
    if (path === '/') path = '/index.html';
    const name = path.slice(1);
    const reply = (status, headers, body) => {
      res.writeHead(status, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      sent.push({path, status, bytes: req.method === 'HEAD' || !body ? 0 : body.length,
                 encoding: headers['Content-Encoding'] || ''});
    };
    const dot = name.lastIndexOf('.');
    const type = kTypes[dot >= 0 ? name.slice(dot) : ''];
    if (!kName.test(name) || name.endsWith('.br') || !type ||
        (req.method !== 'GET' && req.method !== 'HEAD')) {
      reply(404, {'Content-Type': 'text/plain'}, 'not found\n');
      return;
    }
    try {
      const brotli = /\bbr\b/.test(req.headers['accept-encoding'] || '') &&
                     (await stat(join(dir, name + '.br')).catch(() => null));
      const file = join(dir, brotli ? name + '.br' : name);
      const info = await stat(file);
      const etag = `"${info.size.toString(16)}-${info.mtimeMs.toString(16)}${brotli ? '-br' : ''}"`;
      const headers = {
        'Content-Type': type, 'ETag': etag, 'Vary': 'Accept-Encoding',
        'Cache-Control': kHashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      };
      if (brotli) headers['Content-Encoding'] = 'br';
      if ((req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(etag)) {
        reply(304, headers, null);
        return;
      }
      reply(200, headers, await readFile(file));
    } catch (e) {
      reply(404, {'Content-Type': 'text/plain'}, 'not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`, sent}));
  });
}

// node serve.mjs DIR [PORT]: serves until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  const {url} = await serve(dir, Number(port || 8000));
  console.log(`Glyphery is served on ${url} (Ctrl-C stops it)`);
}
