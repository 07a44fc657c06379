// The browser build played in Chromium as a player would: with the mouse on a desktop
// page, with fingers on a phone held upright.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import * as g from './glyphery.mjs';

const shots = process.env.GLYPHERY_SCREENSHOTS;  // a folder for screenshots, or none
async function shoot(page, name) {
  if (!shots) return;
  mkdirSync(shots, {recursive: true});
  await page.screenshot({path: `${shots}/${name}.png`});
}

// The game's 4:3 box in CSS pixels of the viewport, and GUI units (1024 x 768, y down)
// to CSS pixels.
function box(width, height) {
  const w = Math.min(width, height * 4 / 3);
  const h = w * 3 / 4;
  return {left: (width - w) / 2, top: (height - h) / 2, scale: w / 1024};
}
const gui = (b, x, y) => ({x: b.left + x * b.scale, y: b.top + y * b.scale});
const kBackdrop = [0x16, 0x1b, 0x3a];
const near = (a, b, d = 12) => a.every((v, i) => Math.abs(v - b[i]) <= d);

describe('the page on a desktop', () => {
  let browser, server, url, page, scores;
  const consoleLines = [], consoleErrors = [];
  const b = box(1024, 768);

  before(async () => {
    ({server, url, scores} = await g.servePageWithScores());
    browser = await g.launch();
    const context = await browser.newContext({viewport: {width: 1024, height: 768}});
    page = await context.newPage();
    page.on('console', (m) => {
      consoleLines.push(m.text());
      if (m.type() === 'error') consoleErrors.push(m.text());
    });
    await page.goto(url);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  it('draws the menu with its four buttons', async () => {
    await g.waitForScene(page, 'MenuScene');
    await g.nextFrames(page, 10);
    // The right end of each button, clear of its label: green, blue, purple, orange.
    const rows = [276, 380, 484, 588].map((y) => gui(b, 640, y));
    const [play, scores, options, info] = await g.pixels(page, rows.map((p) => [p.x, p.y]));
    assert.ok(play[1] > play[0] + 40 && play[1] > play[2] + 40, `Play is green: ${play}`);
    assert.ok(scores[2] > scores[0] + 60, `Scores is blue: ${scores}`);
    assert.ok(options[0] > options[1] + 30 && options[2] > options[1] + 30,
              `Options is purple: ${options}`);
    assert.ok(info[0] > info[2] + 80 && info[0] > 180, `Info is orange: ${info}`);
    await shoot(page, 'web-menu');
  });

  it('writes the diagnostic lines to the console', () => {
    assert.ok(consoleLines.some((l) => /^KPLX 0 /.test(l)), consoleLines.join('\n'));
    assert.ok(consoleLines.includes('KPLX 4 Control.Start Called'), consoleLines.join('\n'));
    assert.deepEqual(consoleErrors, [], 'the page loads without an error');
    // Every file the game reads is in the page's data.
    assert.ok(!consoleLines.some((l) => /not found \(looked in|cannot find/.test(l)), consoleLines.join('\n'));
  });

  let board;
  it('opens the game on a tap on Play', async () => {
    await g.click(page, gui(b, 512, 276));
    await g.waitForScene(page, 'GameScene');
    board = (await g.waitForProbe(page, (p) => p.board && p.board.state === 3, 30000,
                                  'the first deal')).board;
    assert.ok(board.dealt.length >= 3, JSON.stringify(board));
  });

  it('counts the fuse down', async () => {
    const first = Number((await g.probe(page)).board.fuse);
    await page.waitForTimeout(2500);
    const later = Number((await g.probe(page)).board.fuse);
    assert.ok(Number.isFinite(first) && later < first, `fuse ${first} then ${later}`);
  });

  it('passes a deal with the space bar, as OK', async () => {
    // Pressed again while the deal still slides in and OK is not there yet.
    await g.waitForProbe(page, (p) => p.board && p.board.state === 3);
    for (let tries = 0; (await g.probe(page)).board.state === 3; ++tries) {
      assert.ok(tries < 20, 'the space bar never pressed OK');
      await page.keyboard.press('Space');
      await page.waitForTimeout(500);
    }
  });

  let word;
  it('lands a dragged letter in its cell', async () => {
    // A deal with no three-letter word through the opening row is passed with OK.
    for (let turn = 0; !word && turn < 6; ++turn) {
      board = (await g.waitForProbe(page, (p) => p.board && p.board.state === 3)).board;
      word = g.findWord(board);
      if (!word) {
        await g.click(page, g.kOk);
        await g.waitForProbe(page, (p) => p.board.state !== 3, 10000, 'the turn to end');
      }
    }
    assert.ok(word, 'no deal with a three-letter word in six turns');
    const [m] = word.moves;
    await g.drag(page, g.inFrame(m.index, board.dealt.length), g.onCell(m.column, m.row, board.offsetY));
    const now = (await g.probe(page)).board;
    assert.equal(now.rows[m.row][m.column], board.dealt[m.index], JSON.stringify(now));
    assert.equal(now.inFrame[m.index], false);
    await shoot(page, 'web-game');
  });

  let score;
  it('scores the word on OK', async () => {
    const m = word.moves[1];
    await g.drag(page, g.inFrame(m.index, board.dealt.length), g.onCell(m.column, m.row, board.offsetY));
    await g.click(page, g.kOk);
    const p = await g.waitForProbe(page, (q) => q.board && Number(q.board.score) > 0, 30000,
                                   `a score for ${word.word}`);
    score = Number(p.board.score);
  });

  it('takes a name for the new best on the high-score screen', async () => {
    // Every later deal goes back unplaced: the orphans take the lives, and a score above
    // the best goes on to the high-score screen.
    const until = Date.now() + 120000;
    for (;;) {
      const p = await g.probe(page);
      if (p.scene === 'HighScoresScene') break;
      if (p.board) score = Math.max(score, Number(p.board.score));
      assert.ok(Date.now() < until, `no game over: ${JSON.stringify(p)}`);
      if (p.board && p.board.state === 3) await g.click(page, g.kOk);
      await page.waitForTimeout(200);
    }
    let p = await g.waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 30000,
                                 'the keyboard');
    const key = (k) => ({x: p.highScores.keys[k][0], y: g.kScreen.height - p.highScores.keys[k][1]});
    for (const k of 'web') await g.click(page, key(k));
    p = await g.probe(page);
    assert.match(p.highScores.name, /^web$/i, JSON.stringify(p.highScores.name));
    await g.click(page, key('done'));
    p = await g.waitForProbe(page, (q) => q.highest === score, 10000, 'the best score');
    assert.equal(p.highScores.localFirst[1], score, JSON.stringify(p.highScores.localFirst));
    if (scores) {
      // The page posted it through the Fetch API to the service that serves it.
      const until = Date.now() + 20000;
      let table = '';
      while (!new RegExp(`(^|[\t\n])web\t${score}([\t\n]|$)`, 'i').test(table)) {
        assert.ok(Date.now() < until, `no WEB ${score} in the global table: ${table}`);
        await page.waitForTimeout(250);
        table = await g.globalTable(url);
      }
    }
    await shoot(page, 'web-highscores');
  });

  it('keeps the run count and the best score through hiding and a reload', async () => {
    const runs = (await g.probe(page)).runCount;
    const syncs = await page.evaluate(() => Module.glypherySaves.done);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction((n) => Module.glypherySaves.done > n && !Module.glypherySaves.busy,
                               syncs);
    await page.reload();
    await g.waitForScene(page, 'MenuScene');
    const p = await g.probe(page);
    // Each start of the game counts a run: this reload is one more.
    assert.equal(p.runCount, runs + 1, JSON.stringify(p));
    assert.ok(score > 0);
    assert.equal(p.highest, score, JSON.stringify(p));
  });
});

describe('the page on a phone held upright', () => {
  let browser, server, url, page, client;
  const viewport = {width: 390, height: 844};

  before(async () => {
    ({server, url} = await g.servePage());
    browser = await g.launch();
    const context = await browser.newContext({viewport, deviceScaleFactor: 2, isMobile: true,
                                              hasTouch: true});
    page = await context.newPage();
    client = await context.newCDPSession(page);
    await page.goto(url);
    await g.waitForScene(page, 'MenuScene');
    await g.nextFrames(page, 10);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  // Play's green, found down the middle of the screen, and its width there.
  let play;
  it('lays the menu out upright over the whole screen', async () => {
    assert.equal(await page.evaluate(() => document.getElementById('turn')), null,
                 'no note asks for a turn');
    const x = viewport.width / 2;
    const column = [];
    for (let y = 4; y < viewport.height; y += 4) column.push([x, y]);
    const down = await g.pixels(page, column);
    const green = (c) => c[1] > c[0] + 40 && c[1] > c[2] + 40;
    const rows = column.filter((_, i) => green(down[i])).map(([, y]) => y);
    assert.ok(rows.length > 0, 'Play is on the screen');
    const y = (rows[0] + rows[rows.length - 1]) / 2;
    assert.ok(rows[rows.length - 1] - rows[0] >= 44, `Play is a thumb tall: ${rows}`);
    const across = [];
    for (let ax = 2; ax < viewport.width; ax += 2) across.push([ax, y]);
    const row = await g.pixels(page, across);
    const xs = across.filter((_, i) => green(row[i])).map(([ax]) => ax);
    assert.ok(xs[xs.length - 1] - xs[0] >= 44, `Play is a thumb wide: ${xs}`);
    // The picture reaches the screen's edges: the tall layout's own, no 4:3 band.
    assert.ok(y < viewport.height / 2 && y > viewport.height * 0.15, `Play at ${y}`);
    play = {x, y};
    assert.equal(await page.evaluate(() => document.documentElement.scrollHeight),
                 viewport.height, 'no scrolling');
    await shoot(page, 'web-phone');
  });

  const touch = async (type, points) =>
    client.send('Input.dispatchTouchEvent', {type, touchPoints: points});

  // A world point of the board to the viewport's CSS pixels, through the board's view.
  function toCss(p, at) {
    const v = p.board.view;
    const [w, h] = p.screen;
    const sx = (at[0] - v.ox) * v.rx * v.zoom, sy = (at[1] - v.oy) * v.ry * v.zoom;
    return {x: sx * viewport.width / w, y: viewport.height - sy * viewport.height / h};
  }

  it('plays with a finger', async () => {
    await touch('touchStart', [{x: play.x, y: play.y}]);
    await g.nextFrames(page);
    await touch('touchEnd', []);
    await g.waitForScene(page, 'GameScene');
    const p = await g.waitForProbe(page, (q) => q.board && q.board.state === 3);
    const board = p.board;
    // The tap on Play asked for the whole screen, and the game keeps the screen awake.
    assert.ok(await page.evaluate(() => document.fullscreenElement !== null), 'full screen');
    assert.equal(await page.evaluate(() => Module.glypheryWake && Module.glypheryWake.on), true);
    // The first dealt letter, dragged by a finger onto the cell above the opening row: the
    // finger stays under the letter, which is drawn above it.
    const from = toCss(p, board.tiles[0]);
    const to = toCss(p, [64 + 64 * 7, 64 + 64 * 3 + board.offsetY - board.view.lift]);
    await touch('touchStart', [from]);
    await g.nextFrames(page);
    await touch('touchMove', [{x: (from.x + to.x) / 2, y: (from.y + to.y) / 2}]);
    await g.nextFrames(page);
    await touch('touchMove', [to]);
    await g.nextFrames(page);
    await touch('touchEnd', []);
    await g.nextFrames(page);
    const now = (await g.probe(page)).board;
    assert.equal(now.rows[3][7], board.dealt[0], JSON.stringify(now));
  });
});

