// Twenty games played in the page with fixed seeds, by fingers on phones held upright
// and sideways and by the mouse (and keys) on desktops, each posted by the page itself
// to the native score service, which plays every recording back with the native
// program (--verify require) and keeps the score only when the replay ends at it: the
// WebAssembly and the native game must agree on every game, frame for frame. Then a
// game whose posted score was changed on its way is refused.
import {describe, it, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {mkdirSync, readFileSync} from 'node:fs';
import {availableParallelism} from 'node:os';
import {join} from 'node:path';
import * as g from './glyphery.mjs';

const kPhoneUpright = {name: 'phone upright', viewport: {width: 390, height: 844}, dpr: 1,
                       touch: true};
const kPhoneSideways = {name: 'phone sideways', viewport: {width: 844, height: 390}, dpr: 1,
                        touch: true};
const kDesktop = {name: 'desktop', viewport: {width: 1024, height: 768}, dpr: 1, touch: false};
const kDesktopWide = {name: 'wide desktop', viewport: {width: 1280, height: 720}, dpr: 1,
                      touch: false};

// What each game does besides placing words: `words` is how many turns it places words
// in before it passes every deal, `turn` turns the phone (or resizes the window) in its
// second turn, `pause` pauses and resumes in its first, `scroll` drags the board in its
// strip, `keys` presses Space for OK and takes a turn's letters back with Backspace,
// `two` places a second word in a turn when the deal allows, `insets` gives the phone a
// notch and a home bar (the page's safe area), `reload` reloads the page with letters
// placed in its second turn and goes on with Continue. The seeds and their mixes are fixed, so
// a game that the service refuses is played the same way again. The longest games come
// first, to end with the others.
const kGames = [
  {seed: 1001, device: kPhoneUpright, dpr: 2, words: 4},
  {seed: 1002, device: kDesktopWide, two: true, words: 3},
  {seed: 1003, device: kPhoneSideways, pause: true, words: 3},
  {seed: 1004, device: kDesktop, keys: true, words: 3},
  {seed: 1005, device: kPhoneUpright, turn: true, words: 3},
  {seed: 1006, device: kPhoneSideways, scroll: true, words: 2},
  {seed: 1007, device: kDesktop, words: 2, reload: true},
  {seed: 1008, device: kPhoneUpright, two: true, pause: true, words: 2},
  {seed: 1009, device: kPhoneSideways, turn: true, words: 2, dpr: 2},
  {seed: 1010, device: kDesktop, scroll: true, two: true, words: 2},
  {seed: 1011, device: kPhoneUpright, keys: true, words: 2, dpr: 2},
  {seed: 1012, device: kDesktopWide, turn: true, keys: true, words: 2},
  {seed: 1013, device: kPhoneSideways, two: true, words: 2, dpr: 2},
  {seed: 1014, device: kPhoneUpright, scroll: true, words: 1, insets: {top: 47, bottom: 34}},
  {seed: 1015, device: kDesktop, pause: true, words: 2},
  {seed: 1016, device: kPhoneSideways, words: 1, insets: {left: 47, right: 47, bottom: 21}},
  {seed: 1017, device: kPhoneUpright, two: true, words: 3, reload: true},
  {seed: 1018, device: kDesktopWide, words: 1},
  {seed: 1019, device: kPhoneSideways, keys: true, scroll: true, words: 2},
  {seed: 1020, device: kDesktop, turn: true, pause: true, words: 1},
].map((game, i) => ({...game, name: 'SEED' + String.fromCharCode(65 + i)}));

// A small seeded source for the player's choices (mulberry32).
function chooser(seed) {
  let a = seed >>> 0;
  return (n) => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * n);
  };
}

// Every way some of the dealt letters still in the frame, laid before or after a run of
// locked letters (across, or down the board), make a word of the list with it: the
// frame indices in order and their cells. Cells touching a letter placed this turn are
// left out, so a second word of the turn does not run into the first.
function plans(board, {most = 4} = {}) {
  const dict = g.words();
  const rows = board.cells;
  const at = (x, y) => (y >= 0 && y < rows.length && x >= 0 && x < 15 ? rows[y][x] : ' ');
  const letter = (x, y) => /[A-Za-z]/.test(at(x, y));
  const placed = (x, y) => /[a-z]/.test(at(x, y));
  const open = (x, y) => at(x, y) === '.' &&
                         ![[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => placed(x + dx, y + dy));
  const dealt = [...board.dealt].map((ch, i) => ({ch, i})).filter(({i}) => board.inFrame[i]);
  const found = [];
  for (let k = Math.min(dealt.length, most); k >= 1; --k)
    for (const [dx, dy] of [[1, 0], [0, -1]])  // reading order: across, and down the rows
      for (let y = 0; y < rows.length; ++y)
        for (let x = 0; x < 15; ++x) {
          if (!/[A-Z]/.test(at(x, y)) || letter(x - dx, y - dy)) continue;
          let run = '', ex = x, ey = y;
          for (; letter(ex, ey); ex += dx, ey += dy) run += at(ex, ey).toUpperCase();
          if (run.length + k < 3) continue;
          for (const after of [true, false]) {
            const cells = [];
            for (let i = 0; i < k; ++i)
              cells.push(after ? [ex + i * dx, ey + i * dy] : [x - (k - i) * dx, y - (k - i) * dy]);
            const beyond = after ? [ex + k * dx, ey + k * dy] : [x - (k + 1) * dx, y - (k + 1) * dy];
            if (!cells.every(([cx, cy]) => open(cx, cy)) || letter(...beyond)) continue;
            const pick = (chosen) => {
              if (chosen.length === k) {
                const mine = chosen.map((d) => d.ch).join('');
                if (dict.has(after ? run + mine : mine + run))
                  found.push({word: after ? run + mine : mine + run,
                              moves: chosen.map((d, j) => ({index: d.i, cell: cells[j]}))});
                return;
              }
              for (const d of dealt) if (!chosen.includes(d)) pick([...chosen, d]);
            };
            pick([]);
          }
        }
  return found;
}

const middle = (r) => [r[0] + r[2] / 2, r[1] + r[3] / 2];

// One game in a page of its own (a fresh profile, so any score is a new best): the
// seeded game played to game over by the player above, the name typed on the game's
// keyboard, and the page's post to the service with its reply.
async function playGame(browser, url, game, {route} = {}) {
  const {device} = game;
  const context = await browser.newContext({viewport: device.viewport,
                                            deviceScaleFactor: game.dpr ?? device.dpr,
                                            isMobile: device.touch, hasTouch: device.touch});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (route) await page.route(/\/postScore\.php/, route);
  if (game.insets)
    await (await context.newCDPSession(page)).send('Emulation.setSafeAreaInsetsOverride',
                                                   {insets: game.insets});
  const choose = chooser(game.seed);
  const hand = device.touch ? await g.fingers(page) : {tap: (at) => g.click(page, at),
                                                       drag: (from, to) => g.drag(page, from, to)};
  const where = async (p) => g.screenToPage(page, p.screen);
  const turnAround = async () => {
    const {width, height} = page.viewportSize();
    await page.setViewportSize(device.touch ? {width: height, height: width}
                                            : {width: 1024, height: height === 768 ? 720 : 768});
    await g.nextFrames(page, 10);
  };
  try {
    await page.goto(url);
    await g.waitForScene(page, 'MenuScene');
    await g.seedGames(page, game.seed);
    let p = await g.probe(page);
    let css = await where(p);
    await hand.tap(css(...middle(p.menuPlay)));
    await g.waitForScene(page, 'GameScene');

    let score = 0, lives = 20, words = 0, turns = 0, wordTurns = 0, reloaded = false;
    const until = Date.now() + 240000;
    for (;;) {
      assert.ok(Date.now() < until, `${game.name}: no game over: ${JSON.stringify(p.board)}`);
      p = await g.probe(page);
      if (p.scene === 'HighScoresScene') break;
      if (p.board) {
        score = Math.max(score, Number(p.board.score));
        lives = Math.min(lives, Number(p.board.lives));
      }
      if (!p.board || p.board.state !== 3) {
        await page.waitForTimeout(100);
        continue;
      }
      ++turns;
      // The deal has come to rest in the frame.
      for (let last = ''; JSON.stringify(p.board.frameRects) !== last;) {
        last = JSON.stringify(p.board.frameRects);
        await g.nextFrames(page, 3);
        p = await g.probe(page);
      }
      if (game.turn && turns === 2) {
        await turnAround();
        p = await g.probe(page);
      }
      css = await where(p);
      const view = p.board.view;
      const onScreen = (x, y) => css((x - view.originX) * view.scale, (y - view.originY) * view.scale);
      if (game.pause && turns === 1) {
        // Paused once the overlay has faded in (the fuse stands still), then played on.
        await hand.tap(css(...middle(p.board.pause)));
        let fuse = null;
        for (let tries = 0; ; ++tries) {
          assert.ok(tries < 50, `${game.name}: the game never paused`);
          const before = (await g.probe(page)).board.fuse;
          await g.nextFrames(page, 5);
          if ((fuse = (await g.probe(page)).board.fuse) === before) break;
        }
        await hand.tap(css(...middle(p.board.pause)));
        await g.waitForProbe(page, (q) => q.board.fuse !== fuse, 10000, `${game.name}: the fuse again`);
      }
      if (game.scroll && turns % 2 === 0) {
        // A drag in the strip right of the board scrolls it; the cells are read anew.
        const x = (view.stripX + 40 - view.originX) * view.scale;
        const y = p.screen.height * 0.4;
        await hand.drag(css(x, y), css(x, y + p.screen.height * (0.1 + choose(10) / 40)));
        await g.nextFrames(page, 20);
        p = await g.probe(page);
      }
      let board = p.board;
      const wordsThisTurn = wordTurns >= game.words ? 0 : game.two ? 2 : 1;
      let placed = 0;
      for (let w = 0; w < wordsThisTurn; ++w) {
        const found = plans(board).filter((plan) => plan.moves.every(({cell: [c, r]}) => {
          const to = onScreen(64 * c + 64, 64 * r + 64 + board.offsetY - view.lift);
          return to.x > 2 && to.y > 2 && to.x < page.viewportSize().width - 2 &&
                 to.y < page.viewportSize().height - 2;
        }));
        if (!found.length) break;
        const plan = found[choose(Math.min(found.length, 12))];
        for (const m of plan.moves) {
          const [c, r] = m.cell;
          const to = onScreen(64 * c + 64, 64 * r + 64 + board.offsetY - view.lift);
          await hand.drag(css(...middle(board.frameRects[m.index])), to);
        }
        board = (await g.probe(page)).board;
        if (game.reload && !reloaded && turns === 2) {
          // The tab goes away mid-turn (as a phone ends it); the game is taken up again
          // from the menu, the turn's letters back in the frame, and its recording goes on.
          reloaded = true;
          await page.reload();
          await g.waitForScene(page, 'MenuScene');
          p = await g.probe(page);
          assert.ok(p.buttons.Continue, `${game.name}: no Continue: ${JSON.stringify(p.buttons)}`);
          css = await where(p);
          await hand.tap(css(...middle(p.buttons.Continue)));
          break;
        }
        if (game.keys && turns === 2 && w === 0) {
          // Backspace takes the turn's letters back to the frame; then placed again.
          await page.keyboard.press('Backspace');
          await g.nextFrames(page, 30);
          board = (await g.probe(page)).board;
          for (const m of plan.moves) {
            const [c, r] = m.cell;
            const to = onScreen(64 * c + 64, 64 * r + 64 + board.offsetY - view.lift);
            await hand.drag(css(...middle(board.frameRects[m.index])), to);
          }
          board = (await g.probe(page)).board;
        }
        ++words;
        ++placed;
      }
      if (reloaded === true) {
        reloaded = 'continued';
        --turns;
        continue;
      }
      if (placed) ++wordTurns;
      // OK answers once the deal has come in; pressed again until the turn ends.
      const ended = (q) => q.scene !== 'GameScene' || (q.board && q.board.state !== 3);
      for (let tries = 0; !ended(await g.probe(page)); ++tries) {
        assert.ok(tries < 10, `${game.name}: OK never ended the turn`);
        if (game.keys && !device.touch) await page.keyboard.press('Space');
        else await hand.tap(css(...middle(board.ok)));
        await g.waitForProbe(page, ended, 1500, 'the turn to end').catch(() => {});
      }
    }

    p = await g.waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 30000,
                             `${game.name}: the keyboard`);
    css = await where(p);
    for (const k of game.name.toLowerCase()) await hand.tap(css(...p.highScores.keys[k]));
    const posted = page.waitForResponse((r) => r.url().includes('/postScore.php'), {timeout: 60000});
    await hand.tap(css(...p.highScores.keys.done));
    const reply = await posted;
    const result = {score, lives, words, turns, status: reply.status(), text: await reply.text()};
    assert.deepEqual(errors, [], `${game.name}: the page's errors`);
    return result;
  } catch (e) {
    // What the player saw when the game went wrong, beside the page's screenshots.
    const shots = process.env.GLYPHERY_SCREENSHOTS;
    if (shots) {
      mkdirSync(shots, {recursive: true});
      await page.screenshot({path: join(shots, `proven-${game.name}.png`)}).catch(() => {});
    }
    throw e;
  } finally {
    await context.close();
  }
}

// Runs the games, at most `atOnce` at a time, each in its own page.
async function playAll(games, atOnce, play) {
  const results = new Array(games.length);
  let next = 0;
  await Promise.all(Array.from({length: atOnce}, async () => {
    while (next < games.length) {
      const i = next++;
      results[i] = await play(games[i]);
    }
  }));
  return results;
}

const skip = !process.env.GLYPHERY_SCORES && 'needs GLYPHERY_SCORES (the native service)';

// The post of the game below goes to the service with its score raised by 10 and
// signed anew with the secret any player can take from the page (the build's): only
// the replay tells it from a game that reached that score.
const kChanged = {seed: 1021, device: kDesktop, name: 'CHANGED', words: 2, keys: true};
function changeScore(secret, originals) {
  return async (r) => {
    const form = new URLSearchParams(r.request().postData());
    originals.push(new URLSearchParams(form));
    const score = String(Number(form.get('score')) + 10);
    form.set('score', score);
    form.set('hash', createHash('md5').update(form.get('name') + score + secret).digest('hex'));
    await r.continue({postData: form.toString()});
  };
}

describe('games played in the page, proven by the native service', {skip}, () => {
  let browser, service;
  const results = new Map();
  const originals = [];

  before(async () => {
    // The service's default: a post is stored only when its replay ends at its score.
    const served = await g.servePageWithScores(
        {args: ['--verify', 'require', '--verify-workers', '2', '--post-rate', '0']});
    service = {url: served.url, close: () => served.server.close()};
    browser = await g.launch();
    const header = readFileSync(join(g.pageDir(), '..', 'generated', 'glyphery', 'build_config.h'),
                                'utf8');
    const secret = /kScoreSecret\[\] = "([^"]*)"/.exec(header)[1];
    // All the games at once, a few pages at a time; a game that fails says so below.
    const games = [...kGames.slice(0, 4), kChanged, ...kGames.slice(4)];
    const atOnce = Math.max(3, Math.min(8, availableParallelism() - 1));
    const played = await playAll(games, atOnce, (game) => playGame(
        browser, service.url, game,
        {route: game === kChanged ? changeScore(secret, originals) : undefined})
        .catch((e) => ({error: String(e.stack || e)})));
    games.forEach((game, i) => results.set(game.name, played[i]));
  });
  after(async () => {
    await browser?.close();
    service?.close();
  });

  it('stores every one of twenty seeded games as proven', async () => {
    const table = await g.globalTable(service.url, {verified: true});
    const proven = new Map(table.split('\n').filter(Boolean).map((l) => l.split('\t'))
                               .map(([name, score]) => [name, Number(score)]));
    const failed = kGames.map((game) => ({...game, ...results.get(game.name)}))
                       .filter((r) => r.error || r.status !== 200 || r.text !== 'done' ||
                                      proven.get(r.name) !== r.score)
                       .map((r) => `${r.name} (seed ${r.seed}, ${r.device.name}): ` +
                                   (r.error || `${r.status} "${r.text}", score ${r.score}, ` +
                                               `proven ${proven.get(r.name)}`));
    assert.deepEqual(failed, [], 'games the native service did not prove');
    assert.equal(proven.size, kGames.length, table);
    // Real games: each scored, lost its lives and ended; the deals differ by seed.
    for (const game of kGames) {
      const r = results.get(game.name);
      assert.ok(r.score > 0 && r.words > 0, `${game.name}: ${JSON.stringify(r)}`);
      assert.equal(r.lives, 0, `${game.name}: ${JSON.stringify(r)}`);
    }
    const scores = new Set(kGames.map((game) => results.get(game.name).score));
    assert.ok(scores.size > 10, JSON.stringify([...scores]));
    // The list of proven games with their ids names them too.
    const list = await (await fetch(service.url + 'replays')).text();
    for (const game of kGames) assert.match(list, new RegExp(`^\\d+\\t${game.name}\\t\\d+$`, 'm'));
  });

  it('refuses a game whose score was changed on its way, signed anew', async () => {
    const r = results.get(kChanged.name);
    assert.ok(!r.error, r.error);
    assert.deepEqual([r.status, r.text], [422, 'replay does not reach this score']);
    assert.doesNotMatch(await g.globalTable(service.url), /^CHANGED\t/m);
    // The same post with the score the game reached is proven.
    assert.equal(originals.length, 1);
    const reply = await fetch(service.url + 'game_images/Glyphery/PHP/postScore.php',
                              {method: 'POST', body: originals[0]});
    assert.deepEqual([reply.status, await reply.text()], [200, 'done']);
    assert.match(await g.globalTable(service.url, {verified: true}),
                 new RegExp(`^CHANGED\\t${r.score}$`, 'm'));
  });
});
