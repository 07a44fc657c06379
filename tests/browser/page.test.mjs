// The browser build played in Chromium as a player would: with the mouse on a desktop
// page, with fingers on phones held upright and sideways and on a tablet.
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

// A phone upright and sideways and a tablet upright, played by touch: the picture fills
// the screen at one scale, the targets are a thumb's size, and a whole game goes on to a
// new best whose name is typed on the game's keyboard.
const kDevices = [
  {name: 'phone-upright', viewport: {width: 390, height: 844}, dpr: 3, shape: 'TALL',
   needs: {button: 44, tile: 44, cell: 24, value: 8}},
  {name: 'phone-sideways', viewport: {width: 844, height: 390}, dpr: 3, shape: 'WIDE',
   needs: {button: 44, tile: 40, cell: 40, value: 8}},
  {name: 'tablet-upright', viewport: {width: 1024, height: 1366}, dpr: 2, shape: 'TALL',
   needs: {button: 44, tile: 44, cell: 24, value: 8}},
];

for (const device of kDevices) {
  describe(`the page on a ${device.name.replace('-', ' ')}`, () => {
    let browser, server, url, page, client;
    const {viewport, dpr, needs} = device;

    before(async () => {
      ({server, url} = await g.servePage());
      browser = await g.launch();
      const context = await browser.newContext({viewport, deviceScaleFactor: dpr, isMobile: true,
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

    // Screen pixels (y up) to CSS pixels of the viewport (y down).
    const css = (x, y) => ({x: x / dpr, y: viewport.height - y / dpr});
    const middle = (r) => css(r[0] + r[2] / 2, r[1] + r[3] / 2);
    const touch = async (type, points) =>
      client.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    const tap = async (at) => {
      await touch('touchStart', [at]);
      await g.nextFrames(page);
      await touch('touchEnd', []);
      await g.nextFrames(page);
    };
    const drag = async (from, to) => {
      await touch('touchStart', [from]);
      await g.nextFrames(page);
      for (const t of [0.25, 0.5, 0.75, 1]) {
        await touch('touchMove', [{x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t}]);
        await g.nextFrames(page);
      }
      await touch('touchEnd', []);
      await g.nextFrames(page);
    };

    it('fills the whole screen, with no note asking for a turn', async () => {
      const p = await g.probe(page);
      const width = Math.round(viewport.width * dpr), height = Math.round(viewport.height * dpr);
      assert.equal(p.screen.displayWidth, width, JSON.stringify(p.screen));
      assert.equal(p.screen.displayHeight, height, JSON.stringify(p.screen));
      assert.equal(p.screen.width, width, 'no bars beside the picture');
      assert.equal(p.screen.height, height, 'no bars above or below the picture');
      assert.equal(p.screen.shape, device.shape);
      assert.equal(await page.evaluate(() => document.getElementById('turn')), null);
      assert.equal(await page.evaluate(() => document.documentElement.scrollHeight),
                   viewport.height, 'no scrolling');
      await shoot(page, `web-${device.name}`);
    });

    let board;
    it('opens a game whose targets a thumb can hit', async () => {
      const p = await g.probe(page);
      assert.ok(p.menuPlay, JSON.stringify(p));
      assert.ok(p.menuPlay[2] / dpr >= needs.button && p.menuPlay[3] / dpr >= needs.button,
                `Play ${p.menuPlay}`);
      await tap(middle(p.menuPlay));
      await g.waitForScene(page, 'GameScene');
      board = (await g.waitForProbe(page, (q) => q.board && q.board.state === 3, 30000,
                                    'the first deal')).board;
      for (const [what, r] of [['OK', board.ok], ['pause', board.pause]])
        assert.ok(r[2] / dpr >= needs.button && r[3] / dpr >= needs.button, `${what} ${r}`);
      for (const r of board.frameRects)
        assert.ok(r[2] / dpr >= needs.tile && r[3] / dpr >= needs.tile, `dealt tile ${r}`);
      const cell = 64 * board.view.scale / dpr;
      assert.ok(cell >= needs.cell, `a cell is ${cell} px`);
      // The letters' values, painted on the tiles, as drawn in the frame and on a cell.
      for (const v of [...board.frameValues, board.cellValue])
        assert.ok(v / dpr >= needs.value, `a value drawn at ${v / dpr} px: ${JSON.stringify(board)}`);
    });

    let score = 0;
    it('scores a word placed by finger', async () => {
      let word = null;
      for (let turn = 0; !word && turn < 8; ++turn) {
        board = (await g.waitForProbe(page, (q) => q.board && q.board.state === 3)).board;
        word = g.findWord(board);
        if (!word) {
          await tap(middle(board.ok));
          await g.waitForProbe(page, (q) => q.board.state !== 3, 10000, 'the turn to end');
        }
      }
      assert.ok(word, 'no deal with a three-letter word in eight turns');
      const v = board.view;
      for (const m of word.moves) {
        // The finger goes below the cell by the lift: the letter rides above it.
        const wx = 64 * m.column + 64, wy = 64 * m.row + 64 + board.offsetY - v.lift;
        const to = css((wx - v.originX) * v.scale, (wy - v.originY) * v.scale);
        await drag(middle(board.frameRects[m.index]), to);
        const now = (await g.probe(page)).board;
        assert.equal(now.rows[m.row][m.column], board.dealt[m.index], JSON.stringify(now));
      }
      await shoot(page, `web-${device.name}-game`);
      await tap(middle(board.ok));
      const p = await g.waitForProbe(page, (q) => q.board && Number(q.board.score) > 0, 30000,
                                     `a score for ${word.word}`);
      score = Number(p.board.score);
    });

    it('goes on to a new best, named on the keyboard, and shows the table', async () => {
      const until = Date.now() + 150000;
      for (;;) {
        const p = await g.probe(page);
        if (p.scene === 'HighScoresScene') break;
        if (p.board) score = Math.max(score, Number(p.board.score));
        assert.ok(Date.now() < until, `no game over: ${JSON.stringify(p)}`);
        if (p.board && p.board.state === 3) await tap(middle(p.board.ok));
        await page.waitForTimeout(200);
      }
      let p = await g.waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 30000,
                                   'the keyboard');
      const key = (k) => css(p.highScores.keys[k][0], p.highScores.keys[k][1]);
      for (const k of 'web') await tap(key(k));
      p = await g.probe(page);
      assert.match(p.highScores.name, /^web$/i, JSON.stringify(p.highScores.name));
      await tap(key('done'));
      p = await g.waitForProbe(page, (q) => q.highest === score, 10000, 'the best score');
      assert.equal(p.highScores.localFirst[1], score, JSON.stringify(p.highScores.localFirst));
      assert.match(p.highScores.localFirst[0], /^web$/i);
      await shoot(page, `web-${device.name}-highscores`);
    });
  });
}

// A phone's notch and home bar, as the browser reports them through
// env(safe-area-inset-*): the game's buttons and dealt tiles keep inside them.
describe('the page on a phone with a notch', () => {
  const kPhones = [
    {name: 'upright', viewport: {width: 390, height: 844}, insets: {top: 47, bottom: 34}},
    {name: 'sideways', viewport: {width: 844, height: 390},
     insets: {left: 47, right: 47, bottom: 21}},
  ];
  const served = g.servedPageAndBrowser();

  for (const {name, viewport, insets} of kPhones)
    it(`keeps OK, pause and the dealt tiles clear of them, held ${name}`, async () => {
      const dpr = 3;
      const context = await served.browser.newContext({viewport, deviceScaleFactor: dpr, isMobile: true,
                                                hasTouch: true});
      const page = await context.newPage();
      const client = await context.newCDPSession(page);
      await client.send('Emulation.setSafeAreaInsetsOverride', {insets});
      await page.goto(served.url);
      await g.waitForScene(page, 'MenuScene');
      await g.nextFrames(page, 10);
      // Screen pixels (y up) to a CSS rectangle of the viewport: left, top, right, bottom.
      const css = (r) => [r[0] / dpr, viewport.height - (r[1] + r[3]) / dpr,
                          (r[0] + r[2]) / dpr, viewport.height - r[1] / dpr];
      const play = css((await g.probe(page)).menuPlay);
      const at = {x: (play[0] + play[2]) / 2, y: (play[1] + play[3]) / 2};
      await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [at]});
      await g.nextFrames(page);
      await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await g.waitForScene(page, 'GameScene');
      const board = (await g.waitForProbe(page, (q) => q.board && q.board.state === 3, 30000,
                                          'the first deal')).board;
      const left = insets.left || 0, top = insets.top || 0;
      const right = viewport.width - (insets.right || 0);
      const bottom = viewport.height - (insets.bottom || 0);
      for (const [what, r] of [['OK', board.ok], ['pause', board.pause],
                               ...board.frameRects.map((t) => ['a dealt tile', t])]) {
        const [l, t, rr, b] = css(r);
        assert.ok(l >= left - 0.5 && t >= top - 0.5 && rr <= right + 0.5 && b <= bottom + 0.5,
                  `${what} at ${[l, t, rr, b].map((v) => v.toFixed(1))} ` +
                  `outside ${[left, top, right, bottom]}`);
      }
      await shoot(page, `web-phone-${name}-notch`);
      await context.close();
    });
});
