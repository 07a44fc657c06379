// Watching a stored game: a game posted with its recording to the score service (which
// proves it), then opened on the page as ?watch=ID, paused, sped up and played to its
// end while the watcher clicks and types on it; and the page's messages for a game it
// cannot show.
import {describe, it, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {readFileSync} from 'node:fs';
import * as g from './glyphery.mjs';

// A game kept with the tests (a seeded player's), and what it came to.
const kRecording = new URL('../fuzz/corpus/recording/Headless.glyr', import.meta.url);
const kScore = 2140;
const kWords = 11;
const kSecret = 'watch-test-secret';

async function postGame(url, name, score, recording) {
  const hash = createHash('md5').update(name + score + kSecret).digest('hex');
  const body = new URLSearchParams({name, score: String(score), hash,
                                    replay: recording.toString('base64url')});
  const reply = await fetch(url + 'game_images/Glyphery/PHP/postScore.php', {method: 'POST', body});
  return {status: reply.status, text: await reply.text()};
}

async function watchState(page) {
  return page.evaluate(() => (window.glyphery && window.glyphery.watch) || {});
}

async function waitForWatch(page, test, timeout, what) {
  const until = Date.now() + timeout;
  for (;;) {
    const w = await watchState(page);
    if (test(w)) return w;
    if (Date.now() > until) throw new Error(`${what} never came: ${JSON.stringify(w)}`);
    await page.waitForTimeout(100);
  }
}

const skip = !process.env.GLYPHERY_SCORES && 'needs GLYPHERY_SCORES (the native service)';

describe('watching a stored game', {skip}, () => {
  let browser, service, id;
  const recording = readFileSync(kRecording);

  before(async () => {
    // The native service serving the page, proving posts (its default), with a secret
    // of the test's own so that the test can sign a post.
    const served = await g.servePageWithScores({secret: kSecret, args: ['--verify-workers', '2']});
    service = {url: served.url, close: () => served.server.close()};
    browser = await g.launch();
    const posted = await postGame(service.url, 'watched', kScore, recording);
    assert.deepEqual(posted, {status: 200, text: 'done'});
    const list = await (await fetch(service.url + 'replays')).text();
    const row = list.split('\n').find((l) => l.endsWith(`\twatched\t${kScore}`));
    assert.ok(row, `no proven row in ${JSON.stringify(list)}`);
    id = row.split('\t')[0];
  });
  after(async () => {
    await browser?.close();
    service?.close();
  });

  it('plays the game to its final score, paused and four times as fast, pressed or not',
     async () => {
    const page = await browser.newPage({viewport: {width: 800, height: 700}});
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${service.url}?watch=${id}`);
    await waitForWatch(page, (w) => w.state === 'playing' && w.at > 1, 60000, 'the game playing');
    assert.equal(await page.locator('#watchbar').isVisible(), true);

    // Paused, the time stands still; played again, it goes on.
    await page.click('#watch-pause');
    const paused = await waitForWatch(page, (w) => w.state === 'paused', 5000, 'the pause');
    await page.waitForTimeout(700);
    assert.equal((await watchState(page)).at, paused.at);
    assert.match(await page.textContent('#watchinfo'), /^Paused \d+:\d\d \/ \d+:\d\d$/);
    await page.click('#watch-pause');
    await waitForWatch(page, (w) => w.state === 'playing' && w.at > paused.at, 5000, 'play again');

    // What the watcher presses on the game reaches nothing.
    const box = await page.locator('#canvas').boundingBox();
    for (let i = 0; i < 12; ++i) {
      await page.mouse.click(box.x + box.width * ((i * 37) % 100) / 100,
                             box.y + box.height * ((i * 53) % 100) / 100);
      await page.keyboard.press(i % 2 ? 'Escape' : 'Enter');
    }

    // Four times as fast: the rest of the game in a quarter of its time.
    const before = await watchState(page);
    const t0 = Date.now();
    await page.click('#watch-fast');
    assert.equal(await page.getAttribute('#watch-fast', 'aria-pressed'), 'true');
    await page.waitForTimeout(2000);
    const sped = await watchState(page);
    const rate = (sped.at - before.at) / ((Date.now() - t0) / 1000);
    assert.ok(rate > 2, `x4 plays ${rate.toFixed(2)} s of the game a second`);

    const over = await waitForWatch(page, (w) => w.state === 'over', 120000, 'the end');
    assert.equal(over.score, kScore);
    assert.equal(over.words, kWords);
    assert.equal(await page.textContent('#watchinfo'), `Final score ${kScore} · ${kWords} words`);
    assert.equal(await page.isDisabled('#watch-pause'), true);
    // Nobody's game here: no high-score screen, nothing kept in the saves.
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => window.glyphery.scene), 'GameScene');
    assert.equal(await page.evaluate(() => Module.glypherySaves === undefined), true);
    assert.deepEqual(errors, []);

    // Thumb-sized controls.
    for (const control of ['#watch-pause', '#watch-fast', '#watch-play']) {
      const b = await page.locator(control).boundingBox();
      assert.ok(b.width >= 44 && b.height >= 44, `${control}: ${JSON.stringify(b)}`);
    }
    await page.close();
  });

  it('offers the proven row of the world table to watch, on a page of its own', async () => {
    const context = await browser.newContext({viewport: g.kScreen});
    const page = await context.newPage();
    await page.goto(service.url);
    await g.waitForScene(page, 'MenuScene');
    const css = ([x, y, w, h]) => ({x: x + w / 2, y: g.kScreen.height - (y + h / 2)});
    await g.click(page, css((await g.probe(page)).menuScores));
    await g.waitForScene(page, 'HighScoresScene');
    const shown = await g.waitForProbe(
        page, (p) => p.highScores && p.highScores.rows.some((r) => r.score.endsWith('\u00BB')),
        30000, 'a row to watch');
    const at = shown.highScores.rows.findIndex((r) => r.score.endsWith('\u00BB'));
    assert.equal(Number(shown.highScores.rows[at].score.replace(/\D/g, '')), kScore);
    await g.click(page, css(shown.highScores.rows[at].rect));
    const picked = await g.waitForProbe(page, (p) => p.highScores.watch, 10000, 'the watch button');
    assert.equal(picked.highScores.watchPicked, at);
    const [watching] = await Promise.all([context.waitForEvent('page'),
                                          g.click(page, css(picked.highScores.watch))]);
    await watching.waitForURL(/\?watch=\d+$/);
    assert.equal(new URL(watching.url()).searchParams.get('watch'), id);
    await waitForWatch(watching, (w) => w.state === 'playing', 60000, 'the game playing');
    // The tab that opened it goes on as it was.
    assert.equal((await g.probe(page)).scene, 'HighScoresScene');
    await context.close();
  });

  // A game played on a phone with a notch and a home bar lays itself out inside them,
  // and its recording carries them: the service proves it as it was played, and a
  // desktop watcher sees it laid out in the phone's insets, to the same final score.
  it('plays a game recorded on a phone with a notch in its own insets', async () => {
    const dpr = 2, viewport = {width: 390, height: 844}, insets = {top: 47, bottom: 34};
    const phoneSafe = {left: 0, top: insets.top * dpr, right: 0, bottom: insets.bottom * dpr};
    const phone = await browser.newContext({viewport, deviceScaleFactor: dpr, isMobile: true,
                                            hasTouch: true});
    const page = await phone.newPage();
    const client = await phone.newCDPSession(page);
    await client.send('Emulation.setSafeAreaInsetsOverride', {insets});
    await page.goto(service.url);
    await g.waitForScene(page, 'MenuScene');
    // Screen pixels (y up) to the viewport's CSS pixels, and a finger there.
    const css = (x, y) => ({x: x / dpr, y: viewport.height - y / dpr});
    const middle = (r) => css(r[0] + r[2] / 2, r[1] + r[3] / 2);
    const touch = async (type, at) => {
      await client.send('Input.dispatchTouchEvent', {type, touchPoints: at ? [at] : []});
      await g.nextFrames(page);
    };
    const tap = async (at) => {
      await touch('touchStart', at);
      await touch('touchEnd');
    };
    const drag = async (from, to) => {
      await touch('touchStart', from);
      for (const t of [0.33, 0.66, 1])
        await touch('touchMove', {x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t});
      await touch('touchEnd');
    };
    await tap(middle((await g.probe(page)).menuPlay));
    await g.waitForScene(page, 'GameScene');

    // A word through the opening row, then every deal back unplaced until the lives end.
    let word = null, board = null;
    for (let turn = 0; !word && turn < 6; ++turn) {
      const dealt = await g.waitForProbe(page, (p) => p.board && p.board.state === 3);
      assert.deepEqual(dealt.screen.safe, phoneSafe);
      board = dealt.board;
      word = g.findWord(board);
      if (!word) {
        await tap(middle(board.ok));
        await g.waitForProbe(page, (p) => p.board.state !== 3, 10000, 'the turn to end');
      }
    }
    assert.ok(word, 'no deal with a three-letter word in six turns');
    const v = board.view;
    for (const m of word.moves) {
      // The cell's middle in world units, less the lift a held letter is drawn above the
      // finger, on the screen.
      const wx = 64 * m.column + 64, wy = 64 * m.row + 64 + board.offsetY - v.lift;
      await drag(middle(board.frameRects[m.index]),
                 css((wx - v.originX) * v.scale, (wy - v.originY) * v.scale));
    }
    await tap(middle(board.ok));
    let played = null;
    for (const until = Date.now() + 180000; !played;) {
      const p = await g.probe(page);
      if (p.lastGame) played = p;
      else if (Date.now() > until) throw new Error(`no game over: ${JSON.stringify(p)}`);
      else if (p.board && p.board.state === 3) await tap(middle(p.board.ok));
      else await page.waitForTimeout(200);
    }
    await phone.close();
    assert.ok(played.lastGame.score > 0, `${word.word} scored nothing`);
    const recording = Buffer.from(played.lastGame.replay, 'base64url');
    assert.equal(recording.readUInt16LE(4), 3, 'the recording has no insets');

    const posted = await postGame(service.url, 'notched', played.lastGame.score, recording);
    assert.deepEqual(posted, {status: 200, text: 'done'});
    const list = await (await fetch(service.url + 'replays')).text();
    const row = list.split('\n').find((l) => l.endsWith(`\tnotched\t${played.lastGame.score}`));
    assert.ok(row, `no proven row in ${JSON.stringify(list)}`);

    // Watched on a desktop: the phone's screen and its insets, not the watcher's.
    const watcher = await browser.newPage({viewport: {width: 800, height: 700}});
    await watcher.goto(`${service.url}?watch=${row.split('\t')[0]}`);
    await waitForWatch(watcher, (w) => w.state === 'playing', 60000, 'the game playing');
    const seen = await g.waitForProbe(watcher, (p) => p.board && p.board.ok, 30000, 'the board');
    assert.deepEqual(seen.screen.safe, phoneSafe);
    assert.equal(seen.screen.width, viewport.width * dpr);
    assert.equal(seen.screen.height, viewport.height * dpr);
    const top = seen.screen.height - insets.top * dpr;
    for (const [what, r] of [['OK', seen.board.ok], ['pause', seen.board.pause]])
      assert.ok(r[1] + r[3] <= top + 0.5, `${what} at ${r} under the notch (below ${top})`);
    await watcher.click('#watch-fast');
    const over = await waitForWatch(watcher, (w) => w.state === 'over', 180000, 'the end');
    assert.equal(over.score, played.lastGame.score);
    assert.equal(over.words, played.lastGame.words);
    await watcher.close();
  });

  it('says so when the game cannot be shown', async () => {
    const otherRules = Buffer.from(recording);
    otherRules[6] += 1;
    const cases = [
      {what: 'an unknown id', id: '999999', message: /no stored game 999999/},
      {what: 'no id at all', id: 'abc', message: /no stored game "abc" to watch/},
      {what: 'an unreachable service', id: '1', route: (r) => r.abort('connectionrefused'),
       message: /cannot be reached/},
      {what: 'another rules version', id: '1',
       route: (r) => r.fulfill({status: 200, contentType: 'application/octet-stream',
                                body: otherRules}),
       message: /another version of Glyphery/},
      {what: 'a damaged recording', id: '1',
       route: (r) => r.fulfill({status: 200, body: recording.subarray(0, 40)}),
       message: /cannot be played/},
    ];
    for (const c of cases) {
      const page = await browser.newPage({viewport: {width: 390, height: 700}});
      if (c.route) await page.route('**/replays/*', c.route);
      await page.goto(`${service.url}?watch=${c.id}`);
      await page.waitForFunction(() => !document.getElementById('message').hidden, null,
                                 {timeout: 30000});
      const text = await page.textContent('#message');
      assert.match(text, c.message, `${c.what}: ${text}`);
      assert.equal(await page.locator('#watchbar').isVisible(), false, c.what);
      await page.close();
    }
  });
});
