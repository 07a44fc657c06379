// The page's sound: what the game hands Web Audio is caught on its way to the audio
// clock and measured, at the default volumes: the game's music, the quiet bed under the
// pause, and the high-score screen's music of its own.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import * as g from './glyphery.mjs';

const box = {left: 0, top: 0, scale: 1};  // a 1024 x 768 page: GUI units are CSS pixels
const gui = (x, y) => ({x: box.left + x * box.scale, y: box.top + y * box.scale});

// Every buffer the page plays, as its samples' sum of squares, count and peak.
function catchSound() {
  window.glypherySound = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(...args) {
    const wave = this.buffer && this.buffer.getChannelData(0);
    if (wave) {
      let energy = 0, peak = 0;
      for (const v of wave) {
        energy += v * v;
        peak = Math.max(peak, Math.abs(v));
      }
      window.glypherySound.push({energy, n: wave.length, peak});
    }
    return start.apply(this, args);
  };
}

const caught = (page) => page.evaluate(() => window.glypherySound.length);
async function rmsDb(page, from, to) {
  const parts = await page.evaluate(([a, b]) => window.glypherySound.slice(a, b), [from, to]);
  const energy = parts.reduce((s, p) => s + p.energy, 0);
  const n = parts.reduce((s, p) => s + p.n, 0);
  assert.ok(n > 0, 'the page played sound');
  return 20 * Math.log10(Math.sqrt(energy / n) || 1e-9);
}
// The sound the page plays over the next `ms` milliseconds.
async function listen(page, ms) {
  const from = await caught(page);
  await page.waitForTimeout(ms);
  return rmsDb(page, from, await caught(page));
}

describe('the page plays the game\'s music and its beds', () => {
  let browser, server, url, page;

  before(async () => {
    ({server, url} = await g.servePage());
    browser = await g.launch();
    const context = await browser.newContext({viewport: {width: 1024, height: 768}});
    await context.addInitScript(catchSound);
    page = await context.newPage();
    await page.goto(url);
    await g.waitForScene(page, 'MenuScene');
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  let gameDb;
  it('plays the game\'s music once a tap has let the page sound', async () => {
    await g.click(page, gui(512, 276));  // Play
    await g.waitForScene(page, 'GameScene');
    await page.waitForTimeout(1500);
    gameDb = await listen(page, 3000);
    console.log(`page: the game's music at the default volume, ${gameDb.toFixed(1)} dBFS RMS`);
    assert.ok(gameDb > -40 && gameDb < -15, `${gameDb} dBFS`);
  });

  it('hushes the game under a quiet bed while paused', async () => {
    await page.keyboard.press('Escape');
    await page.waitForTimeout(2000);  // the fade takes a second of game time
    const bedDb = await listen(page, 3000);
    console.log(`page: the pause's bed, ${bedDb.toFixed(1)} dBFS RMS`);
    assert.ok(bedDb < gameDb - 6, `the bed (${bedDb}) under the music (${gameDb})`);
    assert.ok(bedDb > -60, `but there: ${bedDb} dBFS`);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(1000);
    const againDb = await listen(page, 2000);
    assert.ok(againDb > bedDb + 4, `the music back after the pause: ${againDb} dBFS`);
  });

  it('gives the high-score screen music of its own', async () => {
    // A fresh player's page: the game left above would put Continue on the menu.
    const context = await browser.newContext({viewport: {width: 1024, height: 768}});
    await context.addInitScript(catchSound);
    page = await context.newPage();
    await page.goto(url);
    await g.waitForScene(page, 'MenuScene');
    await g.click(page, gui(512, 380));  // Scores
    await g.waitForScene(page, 'HighScoresScene');
    await page.waitForTimeout(1000);
    const scoresDb = await listen(page, 3000);
    console.log(`page: the high-score screen's music, ${scoresDb.toFixed(1)} dBFS RMS`);
    assert.ok(scoresDb > -40 && scoresDb < -15, `${scoresDb} dBFS`);
  });
});
