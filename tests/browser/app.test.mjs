// The page as an app: installable, started and played with the network off, a score made
// offline sent once the service answers again, and a new build taken on the next reload
// with the old one's files dropped. The page is served from a copy of the build, which
// the update test replaces with a build of its own.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import * as g from './glyphery.mjs';

const kRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// What the worker keeps: {cacheName: [file names]}.
async function cached(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys())
      out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1));
    return out;
  });
}

// The worker's list and cache name, as the build wrote them into its sw.js.
function workerFiles(site) {
  const m = /const kFiles = \[([^\]]*)\]/.exec(readFileSync(join(site, 'sw.js'), 'utf8'));
  return JSON.parse('[' + m[1].replaceAll("'", '"') + ']');
}
function workerCache(site) {
  return 'glyphery-' + /const kCache = 'glyphery-([0-9a-f]+)'/.exec(
      readFileSync(join(site, 'sw.js'), 'utf8'))[1];
}
const jsName = (site) =>
  /glyphery\.[0-9a-f]{16}\.js/.exec(readFileSync(join(site, 'index.html'), 'utf8'))[0];

async function waitForCache(page, site) {
  const want = workerCache(site), files = workerFiles(site);
  for (const until = Date.now() + 30000; ;) {
    const c = await cached(page);
    if (c[want] && files.every((f) => c[want].includes(f))) return c;
    assert.ok(Date.now() < until, `the worker's cache never filled: ${JSON.stringify(c)}`);
    await page.waitForTimeout(100);
  }
}

describe('the page as an app', () => {
  let server, url, context, page, work, site;
  const consoleErrors = [];

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'glyphery-app-'));
    site = join(work, 'site');
    cpSync(g.pageDir(), site, {recursive: true});
    ({server, url} = await g.servePage(site));
    context = await g.launchProfile(join(work, 'profile'), {viewport: g.kScreen});
    page = context.pages()[0] || await context.newPage();
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
    await page.goto(url);
    await g.waitForScene(page, 'MenuScene');
  });
  after(async () => {
    await context?.close();
    server?.close();
    if (work) rmSync(work, {recursive: true, force: true});
  });

  it('is installable: the manifest parses, its icons load, a worker controls the page', async () => {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
    const m = JSON.parse(manifest.data);
    assert.equal(m.display, 'fullscreen');
    assert.equal(m.orientation, 'any');
    assert.equal(m.background_color, '#161B3A');
    assert.deepEqual(m.icons.map((i) => [i.sizes, i.purpose]),
                     [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]);
    // Chromium fetches the icons and checks the worker itself.
    let errors;
    for (const until = Date.now() + 20000; ;) {
      ({installabilityErrors: errors} = await cdp.send('Page.getInstallabilityErrors'));
      if (errors.length === 0 || Date.now() > until) break;
      await page.waitForTimeout(250);
    }
    assert.deepEqual(errors, [], JSON.stringify(errors));
  });

  it('starts and plays a turn with the network off', async () => {
    await waitForCache(page, site);
    await context.setOffline(true);
    try {
      await page.reload();
      await g.waitForScene(page, 'MenuScene');
      await g.click(page, {x: 512, y: 276});
      await g.waitForScene(page, 'GameScene');
      const before = (await g.waitForProbe(page, (p) => p.board && p.board.state === 3)).board;
      // The deal goes back unplaced: its letters are orphans and cost lives.
      for (let tries = 0; (await g.probe(page)).board.state === 3; ++tries) {
        assert.ok(tries < 20, 'OK never ended the turn');
        await g.click(page, g.kOk);
        await page.waitForTimeout(300);
      }
      const after = (await g.waitForProbe(
          page, (p) => p.board && Number(p.board.lives) < Number(before.lives), 30000,
          'the orphans to cost lives')).board;
      assert.ok(Number(after.lives) < Number(before.lives));
    } finally {
      await context.setOffline(false);
    }
    assert.deepEqual(consoleErrors, [], 'no error offline');
  });

  it('takes a new build on the next reload and drops the old one', async () => {
    const oldCache = workerCache(site), oldJs = jsName(site);
    assert.ok((await cached(page))[oldCache], 'build A is cached');
    // Build B: the same build with its script changed, put together by the build's own
    // step into the served folder, as a deploy would.
    const b = join(work, 'b');
    mkdirSync(join(b, 'web-assets'), {recursive: true});
    const built = join(g.pageDir(), '..');
    for (const f of ['glyphery.js', 'glyphery.wasm', 'glyphery.data'])
      cpSync(join(built, f), join(b, f));
    cpSync(join(built, 'web-assets'), join(b, 'web-assets'), {recursive: true});
    // (Code, not a comment: the page's script is compacted, comments and all.)
    appendFileSync(join(b, 'glyphery.js'), '\nwindow.glypheryBuild = "B";\n');
    execFileSync('cmake', [`-DBUILD=${b}`, `-DSOURCE=${join(kRoot, 'app', 'web')}`, `-DOUT=${site}`,
                           '-DBROTLI=brotli', '-DTERSER=terser', '-P',
                           join(kRoot, 'cmake', 'WebPage.cmake')]);
    const newCache = workerCache(site), newJs = jsName(site);
    assert.notEqual(newJs, oldJs);

    await page.reload();
    await g.waitForScene(page, 'MenuScene');
    assert.equal(await page.evaluate(() => document.querySelector('script[src*="glyphery."]').src),
                 url + newJs, 'build B runs');
    const c = await waitForCache(page, site);
    for (const until = Date.now() + 20000; (await cached(page))[oldCache];) {
      assert.ok(Date.now() < until, 'build A\'s cache is still there');
      await page.waitForTimeout(100);
    }
    const now = await cached(page);
    assert.deepEqual(Object.keys(now), [newCache], JSON.stringify(now));
    assert.ok(!now[newCache].includes(oldJs), 'build A\'s script is gone');
    assert.ok(c[newCache].includes(newJs));
  });
});

describe('a score made offline', {skip: !process.env.GLYPHERY_SCORES && 'no score service'}, () => {
  let browser, server, url, page, context;

  before(async () => {
    ({server, url} = await g.servePageWithScores());
    browser = await g.launch();
    context = await browser.newContext({viewport: g.kScreen});
    page = await context.newPage();
    await page.goto(url);
    await g.waitForScene(page, 'MenuScene');
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  it('waits in the queue and goes out when the service answers again', async () => {
    await waitForCache(page, g.pageDir());
    await context.setOffline(true);
    let score;
    try {
      await page.reload();
      await g.waitForScene(page, 'MenuScene');
      await g.click(page, {x: 512, y: 276});
      await g.waitForScene(page, 'GameScene');
      score = await g.playToNewBest(page, 'off');
      await page.waitForTimeout(2000);  // the post's tries fail meanwhile
      assert.doesNotMatch(await g.globalTable(url), /(^|[\t\n])off\t/i, 'nothing reached the service');
    } finally {
      await context.setOffline(false);
    }
    const row = new RegExp(`(^|[\t\n])off\t${score}([\t\n]|$)`, 'i');
    for (const until = Date.now() + 90000; ;) {
      const table = await g.globalTable(url);
      if (row.test(table)) break;
      assert.ok(Date.now() < until, `OFF ${score} never reached the service: ${table}`);
      await page.waitForTimeout(500);
    }
  });
});
