// The time a game frame takes in the page on the classic 1024 x 768 page against a phone
// held upright (390 x 844 at 3 pixels a point, the tall layout): both games run in one
// headless Chromium, and their frames are timed in turns (classic, tall, classic, ...)
// so that the machine's load falls on both alike. A frame's time is the game's step and
// its drawing calls, as the page counts them (window.glyphery.stepMs).
//   node bench/web/layouts.mjs WEB_DIR [ROUNDS]   prints one JSON object
import * as g from '../../tests/browser/glyphery.mjs';

const [dir, roundsText] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node bench/web/layouts.mjs WEB_DIR [ROUNDS]');
  process.exit(2);
}
process.env.GLYPHERY_WEB_DIR = dir;
const rounds = Math.max(1, Number(roundsText || 6));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// The game's frames over `ms` milliseconds: how many, and the time they took.
async function frames(page, ms) {
  const read = () => page.evaluate(() => ({frames: window.glyphery.frames,
                                           stepMs: window.glyphery.stepMs}));
  const a = await read();
  await page.waitForTimeout(ms);
  const b = await read();
  return {frames: b.frames - a.frames, ms: b.stepMs - a.stepMs};
}

const {server, url} = await g.servePage();
const browser = await g.launch();
try {
  // Play on each, then the first deal in: the fuse of a turn runs for 90 s, longer than
  // the rounds take.
  const classic = await (await browser.newContext({viewport: {width: 1024, height: 768}}))
      .newPage();
  await classic.goto(url);
  await g.waitForScene(classic, 'MenuScene', 60000);
  await g.click(classic, {x: 512, y: 276});
  const tall = await (await browser.newContext({viewport: {width: 390, height: 844},
                                                deviceScaleFactor: 3, isMobile: true,
                                                hasTouch: true})).newPage();
  await tall.goto(url);
  await g.waitForScene(tall, 'MenuScene', 60000);
  await tall.waitForTimeout(500);
  await tall.touchscreen.tap(195, 322);
  await g.waitForScene(classic, 'GameScene');
  await g.waitForScene(tall, 'GameScene');
  await classic.waitForTimeout(3000);

  const perFrame = {classic: [], tall: []};
  for (let round = 0; round < rounds; ++round)
    for (const [name, page] of [['classic', classic], ['tall', tall]]) {
      await page.bringToFront();
      const f = await frames(page, 2000);
      perFrame[name].push(f.ms / Math.max(1, f.frames));
    }
  const c = median(perFrame.classic), t = median(perFrame.tall);
  console.log(JSON.stringify({rounds, classicMsPerFrame: c, tallMsPerFrame: t,
                              tallAgainstClassic: t / c, perFrame}));
} finally {
  await browser.close();
  server.close();
}
