// The page's own figures in headless Chromium: the time from navigation to the parsed
// document, to the first paint (the game's name on its backdrop), to the first drawn frame and to the first drawn menu frame (a fresh browser
// each run, nothing cached), the first menu frame again after a reload in that browser,
// the bytes a first visit and a repeat visit take from the server (the first until the
// service worker holds the page, the repeat a reload after it), and the time the game's
// frames take while a game is in progress, on the classic 1024 x 768 page and on a phone
// held upright (390 x 844 at 3 pixels a point, the tall layout).
//   node bench/web/page.mjs WEB_DIR [RUNS]   prints one JSON object
import * as g from '../../tests/browser/glyphery.mjs';

const [dir, runsText] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node bench/web/page.mjs WEB_DIR [RUNS]');
  process.exit(2);
}
process.env.GLYPHERY_WEB_DIR = dir;
const runs = Math.max(1, Number(runsText || 5));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const summary = (xs) => ({min: Math.min(...xs), median: median(xs), max: Math.max(...xs)});

const {server, url, sent} = await g.servePage();
const firstFrame = [], firstMenu = [], reloadMenu = [], documentReady = [], namePaint = [];
let game = null, gameTall = null, visits = null;

// Five seconds of a game's frames once its first deal is in (the page that ships has no
// probe: the deal is in well within 3 s).
async function gameFrames(page) {
  await g.waitForScene(page, 'GameScene');
  await page.waitForTimeout(3000);
  const read = () => page.evaluate(() => ({
    frames: window.glyphery.frames, stepMs: window.glyphery.stepMs, at: performance.now()}));
  const a = await read();
  await page.waitForTimeout(5000);
  const b = await read();
  const frames = b.frames - a.frames;
  return {frames, msPerFrame: (b.stepMs - a.stepMs) / frames,
          framesPerSecond: (1000 * frames) / (b.at - a.at)};
}
// What the server sent from request `from` on: bytes in all and each file.
const transfer = (from) => {
  const files = sent.slice(from);
  return {bytes: files.reduce((n, f) => n + f.bytes, 0), files};
};
try {
  for (let run = 0; run < runs; ++run) {
    const browser = await g.launch();
    try {
      const context = await browser.newContext({viewport: {width: 1024, height: 768}});
      const page = await context.newPage();
      const firstFrom = sent.length;
      await page.goto(url);
      await g.waitForScene(page, 'MenuScene', 60000);
      // performance.now() counts from the navigation's start.
      const t = await page.evaluate(() => ({
        first: window.glyphery.firstDrawnAt, menu: window.glyphery.sceneDrawnAt,
        name: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime}));
      firstFrame.push(t.first);
      namePaint.push(t.name);
      firstMenu.push(t.menu);
      documentReady.push(await page.evaluate(
          () => performance.getEntriesByType('navigation')[0].domInteractive));
      // The offline copy made: the service worker's cache holds its whole list.
      await page.waitForFunction(async () => {
        if (!navigator.serviceWorker || !navigator.serviceWorker.controller) return false;
        const names = await caches.keys();
        return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 5;
      }, null, {timeout: 60000, polling: 100});
      const first = transfer(firstFrom);
      // The same page again in the same browser: its processes are up, the page
      // revalidated, the game's files from the worker's cache.
      const repeatFrom = sent.length;
      await page.reload();
      await g.waitForScene(page, 'MenuScene', 60000);
      reloadMenu.push(await page.evaluate(() => window.glyphery.sceneDrawnAt));
      await page.waitForTimeout(500);  // the worker's own update check
      if (run === 0) visits = {first, repeat: transfer(repeatFrom)};

      if (run === 0) {
        // A game in progress: Play, the first deal in, then five seconds of its frames.
        await g.click(page, {x: 512, y: 276});
        game = await gameFrames(page);
        // The same on a phone held upright, Play tapped where the tall menu has it.
        const phone = await browser.newContext({viewport: {width: 390, height: 844},
                                                deviceScaleFactor: 3, isMobile: true,
                                                hasTouch: true});
        const tall = await phone.newPage();
        await tall.goto(url);
        await g.waitForScene(tall, 'MenuScene', 60000);
        await tall.waitForTimeout(500);
        await tall.touchscreen.tap(195, 322);
        gameTall = await gameFrames(tall);
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
console.log(JSON.stringify({runs, documentReadyMs: summary(documentReady),
                            namePaintMs: summary(namePaint),
                            firstFrameMs: summary(firstFrame),
                            firstMenuFrameMs: summary(firstMenu),
                            reloadMenuFrameMs: summary(reloadMenu), game, gameTall, visits}));
