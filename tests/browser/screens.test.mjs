// The screens around the game (menu, options, more games, instructions, the high scores
// with their keyboard) in Chromium on phones held upright and sideways and on a tablet,
// reached by finger as a player would: every button a thumb can hit, every key of the
// name keyboard a finger wide, every text at least 11 CSS px as drawn, all of it inside
// the screen's safe area; and again once the phone is turned.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import * as g from './glyphery.mjs';

const shots = process.env.GLYPHERY_SCREENSHOTS;
async function shoot(page, name) {
  if (!shots) return;
  mkdirSync(shots, {recursive: true});
  await page.screenshot({path: `${shots}/${name}.png`});
}

// The smallest type painted into a picture, as a share of the picture's width (in the
// picture's own units), for the pictures that hold words.
const kPainted = [
  ['button-', 320, 40], ['banner', 400, 19], ['advert-heading', 640, 24], ['advert-', 210, 20],
  ['options-panel-tall', 940, 48], ['options-panel', 800, 34], ['instructions-tall-', 960, 30],
  ['instructions-', 960, 24],
];

const kDevices = [
  {name: 'phone upright', viewport: {width: 390, height: 844}, dpr: 3, key: {w: 34, h: 44}},
  {name: 'phone sideways', viewport: {width: 844, height: 390}, dpr: 3, key: {w: 44, h: 44}},
  {name: 'tablet upright', viewport: {width: 1024, height: 1366}, dpr: 2, key: {w: 44, h: 44}},
];

for (const device of kDevices) {
  describe(`the screens on a ${device.name}`, () => {
    let browser, server, url, page, client;
    let {viewport} = device;
    const {dpr} = device;
    // The smallest of each kind, by viewport (it changes with a turn).
    const smallests = new Map();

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
      for (const [size, m] of smallests)
        console.log(`${device.name} at ${size}: smallest button ${m.button.toFixed(1)} px, key ` +
                    `${m.keyW.toFixed(1)} x ${m.keyH.toFixed(1)} px, text ${m.text.toFixed(1)} px`);
      await browser?.close();
      server?.close();
    });

    // Screen pixels (y up) to CSS pixels of the viewport (y down).
    const css = (x, y) => ({x: x / dpr, y: viewport.height - y / dpr});
    const middle = (r) => css(r[0] + r[2] / 2, r[1] + r[3] / 2);
    const tap = async (at) => {
      await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [at]});
      await g.nextFrames(page);
      await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await g.nextFrames(page);
    };
    const button = (p, test) => {
      const b = p.shown.buttons.find((x) => test.test(x.name));
      assert.ok(b, `no button like ${test} on ${p.scene}: ${JSON.stringify(p.shown.buttons)}`);
      return b;
    };
    const open = async (test, scene) => {
      await tap(middle(button(await g.probe(page), test).rect));
      await g.waitForScene(page, scene);
      await g.nextFrames(page, 6);
    };
    const turn = async () => {
      viewport = {width: viewport.height, height: viewport.width};
      await page.setViewportSize(viewport);
      await g.waitForProbe(page, (p) => p.screen.width === Math.round(viewport.width * dpr), 10000,
                           'the turn');
      await g.nextFrames(page, 6);
    };

    // What the screen shows, measured: buttons 44 CSS px both ways, type 11 CSS px, the
    // keyboard's keys as large as the shape needs, everything inside the safe area.
    async function measure(what, keyNeeds = device.key) {
      const p = await g.probe(page);
      const s = p.shown;
      assert.ok(s, `nothing measured on ${p.scene}`);
      const size = `${viewport.width}x${viewport.height}`;
      if (!smallests.has(size))
        smallests.set(size, {button: Infinity, keyW: Infinity, keyH: Infinity, text: Infinity});
      const smallest = smallests.get(size);
      const W = p.screen.width, H = p.screen.height, safe = s.safe;
      const inside = (r, name) => {
        const [x, y, w, h] = r;
        assert.ok(x >= safe.left - 0.5 && y >= safe.bottom - 0.5 && x + w <= W - safe.right + 0.5 &&
                  y + h <= H - safe.top + 0.5,
                  `${what}: ${name} at ${r.map((v) => v.toFixed(0))} leaves the ${W} x ${H} screen`);
      };
      const typing = p.highScores && p.highScores.keyboardUp;
      // While a name is typed the keys are the screen's only targets.
      assert.ok(typing ? s.keys.length > 0 : s.buttons.length > 0, `${what}: nothing to press`);
      for (const b of s.buttons) {
        const w = b.rect[2] / dpr, h = b.rect[3] / dpr;
        smallest.button = Math.min(smallest.button, w, h);
        assert.ok(w >= 44 && h >= 44, `${what}: ${b.name} is ${w.toFixed(1)} x ${h.toFixed(1)} px`);
        inside(b.rect, b.name);
      }
      for (const t of s.texts) {
        const font = t.font / dpr;
        smallest.text = Math.min(smallest.text, font);
        assert.ok(font >= 11, `${what}: "${t.text}" drawn at ${font.toFixed(1)} px`);
        if (t.rect) inside(t.rect, `"${t.text}"`);
      }
      for (const picture of s.pictures) {
        inside(picture.rect, picture.name);
        const painted = kPainted.find(([prefix]) => picture.name.startsWith(prefix));
        if (!painted) continue;
        const font = painted[2] * picture.rect[2] / painted[1] / dpr;
        smallest.text = Math.min(smallest.text, font);
        assert.ok(font >= 11, `${what}: the words on ${picture.name} are ${font.toFixed(1)} px`);
      }
      // The keys count while the keyboard is up; away, it lies out of view.
      for (const k of typing ? s.keys : []) {
        const w = k.rect[2] / dpr, h = k.rect[3] / dpr;
        smallest.keyW = Math.min(smallest.keyW, w);
        smallest.keyH = Math.min(smallest.keyH, h);
        assert.ok(w >= keyNeeds.w && h >= keyNeeds.h,
                  `${what}: ${k.name} is ${w.toFixed(1)} x ${h.toFixed(1)} px`);
        inside(k.rect, k.name);
      }
      return p;
    }

    it('menu, options, more games and instructions fit and take a thumb', async () => {
      await measure('the menu');
      await open(/^button-options$/, 'OptionsScene');
      await measure('the options');
      await shoot(page, `screens-${device.name.replace(' ', '-')}-options`);
      await open(/^button-more$/, 'AdvertScene');
      await measure('more games');
      await open(/^button-menu$/, 'MenuScene');
      await open(/^button-info$/, 'InstructScene');
      await measure('the instructions');
      await shoot(page, `screens-${device.name.replace(' ', '-')}-instructions`);
      await open(/^button-menu$/, 'MenuScene');
    });

    it('the high-score table and its buttons fit and take a thumb', async () => {
      await open(/^button-scores$/, 'HighScoresScene');
      await measure('the high-score table');
      await open(/^MenuButton$/, 'MenuScene');
    });

    it('the name keyboard takes a finger, and the table after it', async () => {
      await page.evaluate(() => Module._glyphery_probe_open(1, 4200));
      await g.waitForScene(page, 'HighScoresScene');
      let p = await g.waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 30000,
                                   'the keyboard');
      await measure('the name keyboard');
      await shoot(page, `screens-${device.name.replace(' ', '-')}-keyboard`);
      const key = (k) => css(p.highScores.keys[k][0], p.highScores.keys[k][1]);
      for (const k of 'ada') await tap(key(k));
      p = await g.probe(page);
      assert.match(p.highScores.name, /^ada$/i);
      await tap(key('done'));
      await g.waitForProbe(page, (q) => q.shown.buttons.some((b) => b.name === 'LocalButton'),
                           10000, 'the table');
      await measure('the table after a name');
    });

    it('turned, every screen lays itself out again and still fits', async () => {
      await turn();
      // Upright keys may be narrower than sideways ones; the turned shape sets the need.
      const keyNeeds = viewport.width < viewport.height ? {w: 34, h: 44} : {w: 44, h: 44};
      await measure('the turned table', keyNeeds);
      await open(/^MenuButton$/, 'MenuScene');
      await measure('the turned menu', keyNeeds);
      await page.evaluate(() => Module._glyphery_probe_open(1, 3100));
      const p = await g.waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 30000,
                                     'the keyboard');
      assert.ok(p.highScores.keys.a, 'the keys show');
      await measure('the turned keyboard', keyNeeds);
      await turn();
      await g.waitForProbe(page, (q) => q.highScores && q.highScores.keyboardUp, 10000,
                           'the keyboard after the turn back');
      await measure('the keyboard turned back');
    });
  });
}
