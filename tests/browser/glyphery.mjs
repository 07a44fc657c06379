// What the browser tests share: Debian's Chromium through Playwright, the page served
// on loopback, and reading the game through what the page shows.
import {chromium} from 'playwright-core';
import {after, before} from 'node:test';
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {serve} from './serve.mjs';

export const kChromium = process.env.GLYPHERY_CHROMIUM || '/usr/bin/chromium';

// This closed network has nothing for Chromium's own services to reach; WebGL runs on
// SwiftShader, the software GPU.
export const kChromiumArgs = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

export async function launch() {
  return chromium.launch({executablePath: kChromium, args: kChromiumArgs});
}

// The built page's folder (build/web/page); dir, if given, serves a copy elsewhere.
export function pageDir() {
  const dir = process.env.GLYPHERY_WEB_DIR;
  if (!dir) throw new Error('GLYPHERY_WEB_DIR must name the built page (build/web/page)');
  return dir;
}

// A browser with a profile of its own in dir, as a player's (a fresh context is an
// incognito one, where nothing can be installed); resolves to its one context.
export async function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, {executablePath: kChromium, args: kChromiumArgs,
                                                ...options});
}

export async function servePage(dir = pageDir()) {
  return serve(dir);
}

// The page served and one browser for the tests of the describe block that calls it:
// registers the block's before and after hooks, and fills in {browser, url} before its
// first test.
export function servedPageAndBrowser() {
  const served = {};
  let server;
  before(async () => {
    ({server, url: served.url} = await servePage());
    served.browser = await launch();
  });
  after(async () => {
    await served.browser?.close();
    server?.close();
  });
  return served;
}

// The page served by the score service itself (GLYPHERY_SCORES names glyphery-scores),
// one origin for the page and the scores, with a fresh table; the static server when
// there is none. Resolves to {server: {close()}, url, scores}.
// A test may give the service a secret of its own ({secret}, to sign posts itself) and
// more flags ({args}).
export async function servePageWithScores({secret, args = []} = {}) {
  const scores = process.env.GLYPHERY_SCORES;
  if (!scores) return {...(await servePage()), scores: false};
  const dir = pageDir();
  const work = mkdtempSync(join(tmpdir(), 'glyphery-web-scores-'));
  const env = {...process.env};
  delete env.GLYPHERY_SCORE_SECRET;  // the build setting, as the page's
  if (secret) env.GLYPHERY_SCORE_SECRET = secret;
  const child = spawn(scores, ['--listen', '127.0.0.1:0', '--web-root', dir,
                               '--db', `sqlite:${work}/scores.db`, '--access-log', 'off', ...args],
                      {env, stdio: ['ignore', 'ignore', 'pipe']});
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stderr.on('data', (d) => {
      text += d;
      const m = /listening on (http:\/\/[^ \n]+)/.exec(text);
      if (m) resolve(m[1] + '/');
    });
    child.once('exit', (code) => reject(new Error(`glyphery-scores exited (${code}): ${text}`)));
  });
  const close = () => {
    child.kill('SIGTERM');
    rmSync(work, {recursive: true, force: true});
  };
  return {server: {close}, url, scores: true};
}

// The global table as the score service hands it out ("name TAB score" groups); with
// {verified: true} only the entries whose recordings the service proved.
export async function globalTable(url, {verified = false} = {}) {
  const reply = await fetch(url + 'game_images/Glyphery/PHP/getHighscore.php',
                            {method: 'POST', body: verified ? new URLSearchParams({verified: '1'}) : undefined});
  return reply.text();
}

// The next game's seed, as the desktop's --seed gives it (the probe's page only).
export async function seedGames(page, seed) {
  await page.evaluate((s) => Module._glyphery_probe_seed(s), seed);
}

// Screen pixels of the game (y up, as the probe gives them) to CSS pixels of the page:
// the game's screen lies centred in the canvas's display pixels.
export async function screenToPage(page, screen) {
  const box = await page.locator('#canvas').boundingBox();
  const sx = box.width / screen.displayWidth, sy = box.height / screen.displayHeight;
  const ox = Math.floor((screen.displayWidth - screen.width) / 2);
  const oy = Math.floor((screen.displayHeight - screen.height) / 2);
  return (x, y) => ({x: box.x + (ox + x) * sx, y: box.y + box.height - (oy + y) * sy});
}

// Fingers on a page of a context with hasTouch, through the browser's own touch events;
// each step in a frame of its own, as a hand would.
export async function fingers(page) {
  const client = await page.context().newCDPSession(page);
  const touch = (type, points) => client.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  return {
    async tap(at) {
      await touch('touchStart', [at]);
      await nextFrames(page);
      await touch('touchEnd', []);
      await nextFrames(page);
    },
    async drag(from, to, steps = 4) {
      await touch('touchStart', [from]);
      await nextFrames(page);
      for (let s = 1; s <= steps; ++s) {
        const t = s / steps;
        await touch('touchMove', [{x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t}]);
        await nextFrames(page);
      }
      await touch('touchEnd', []);
      await nextFrames(page);
    },
  };
}

// The game as the page's tests read it (app/WebProbe.cpp).
export async function probe(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._glyphery_probe())));
}

export async function frames(page) {
  return page.evaluate(() => (window.glyphery && window.glyphery.frames) || 0);
}

// Waits until the game has drawn n more frames, so events land in frames of their own.
export async function nextFrames(page, n = 2) {
  const start = await frames(page);
  await page.waitForFunction((f) => window.glyphery.frames >= f, start + n);
}

export async function waitForScene(page, scene, timeout = 30000) {
  await page.waitForFunction((s) => window.glyphery && window.glyphery.scene === s &&
                                    window.glyphery.frames > window.glyphery.sceneFrame + 2,
                             scene, {timeout});
}

export async function waitForProbe(page, test, timeout = 30000, what = 'the game') {
  const until = Date.now() + timeout;
  for (;;) {
    const p = await probe(page);
    if (test(p)) return p;
    if (Date.now() > until) throw new Error(`${what} never came: ${JSON.stringify(p)}`);
    await page.waitForTimeout(100);
  }
}

// The colour of the screenshot's pixel at CSS point (x, y), decoded by the browser.
export async function pixels(page, points) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ({png, points}) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const scale = img.width / window.innerWidth;
    return points.map(([x, y]) => Array.from(
        g.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data.slice(0, 3)));
  }, {png, points});
}

let dictionary = null;
export function words() {
  if (!dictionary) {
    const path = new URL('../../assets/dictionary.txt', import.meta.url);
    dictionary = new Set(readFileSync(path, 'utf8').split('\n').map((w) => w.trim().toUpperCase()));
  }
  return dictionary;
}

// Where the board's geometry puts things, in CSS pixels of a 1024 x 768 page (the game's
// screen pixels, y flipped).
export const kScreen = {width: 1024, height: 768};
export function inFrame(i, length) {
  return {x: 64 * (7 - Math.floor(length / 2)) + 32 + 64 * i + 32, y: kScreen.height - 704};
}
export function onCell(column, row, offsetY) {
  return {x: 64 * column + 64, y: kScreen.height - (64 * row + 64 + offsetY)};
}
// The OK button, as tests/game/GameTest.cpp presses it.
export const kOk = {x: 824, y: kScreen.height - 704};

// Two dealt letters that make a three-letter word with a letter of the opening row
// (row 2), read down a column: above and below it, or both above, or both below.
export function findWord(board) {
  const dict = words();
  const free = (c, r) => r >= 0 && board.rows[r] && board.rows[r][c] === '.';
  const dealt = [...board.dealt].map((ch, i) => ({ch, i})).filter(({i}) => board.inFrame[i]);
  for (let c = 0; c < 15; ++c) {
    const locked = board.rows[2][c];
    if (locked === '.') continue;
    const columnFree = (rows) => rows.every((r) => free(c, r) && free(c - 1, r) && free(c + 1, r));
    for (const a of dealt)
      for (const b of dealt) {
        if (a.i === b.i) continue;
        const tries = [
          {word: a.ch + locked + b.ch, cells: [[a, 3], [b, 1]], clear: [4, 3, 1, 0]},
          {word: locked + a.ch + b.ch, cells: [[a, 1], [b, 0]], clear: [3, 1, 0]},
          {word: a.ch + b.ch + locked, cells: [[a, 4], [b, 3]], clear: [5, 4, 3, 1]},
        ];
        for (const t of tries)
          if (dict.has(t.word) && columnFree(t.clear))
            return {word: t.word, moves: t.cells.map(([l, row]) => ({index: l.i, column: c, row}))};
      }
  }
  return null;
}

// A mouse drag with each step in a frame of its own, as a hand would.
export async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await nextFrames(page);
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
  await nextFrames(page);
  await page.mouse.move(to.x, to.y);
  await nextFrames(page);
  await page.mouse.up();
  await nextFrames(page);
}

export async function click(page, at) {
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await nextFrames(page);
  await page.mouse.up();
  await nextFrames(page);
}

// A whole game on a 1024 x 768 page that ends on the high-score screen with `name`
// entered for the new best: a word through the opening row scores, and every later deal
// goes back unplaced until the orphans take the lives. Resolves to the score.
export async function playToNewBest(page, name) {
  let word = null, board = null;
  for (let turn = 0; !word && turn < 6; ++turn) {
    board = (await waitForProbe(page, (p) => p.board && p.board.state === 3)).board;
    word = findWord(board);
    if (!word) {
      await click(page, kOk);
      await waitForProbe(page, (p) => p.board.state !== 3, 10000, 'the turn to end');
    }
  }
  if (!word) throw new Error('no deal with a three-letter word in six turns');
  for (const m of word.moves)
    await drag(page, inFrame(m.index, board.dealt.length), onCell(m.column, m.row, board.offsetY));
  await click(page, kOk);
  let score = Number((await waitForProbe(page, (q) => q.board && Number(q.board.score) > 0, 30000,
                                          `a score for ${word.word}`)).board.score);
  for (const until = Date.now() + 120000; ;) {
    const p = await probe(page);
    if (p.scene === 'HighScoresScene') break;
    if (p.board) score = Math.max(score, Number(p.board.score));
    if (Date.now() > until) throw new Error(`no game over: ${JSON.stringify(p)}`);
    if (p.board && p.board.state === 3) await click(page, kOk);
    await page.waitForTimeout(200);
  }
  const p = await waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 30000,
                               'the keyboard');
  const key = (k) => ({x: p.highScores.keys[k][0], y: kScreen.height - p.highScores.keys[k][1]});
  for (const k of name) await click(page, key(k));
  await click(page, key('done'));
  await waitForProbe(page, (q) => q.highest === score, 10000, 'the best score');
  return score;
}
