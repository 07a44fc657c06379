// Two tabs of the page in one browser share one IndexedDB: one of them plays on the
// saves at a time, and the other says so and offers to take over.
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import * as g from './glyphery.mjs';

describe('two tabs of the page', () => {
  const served = g.servedPageAndBrowser();

  it('plays in one; the other takes over on its button, with the first one\'s saves',
     async () => {
       const context = await served.browser.newContext({viewport: {width: 1024, height: 768}});
       const first = await context.newPage();
       await first.goto(served.url);
       await g.waitForScene(first, 'MenuScene');
       const runs = (await g.probe(first)).runCount;

       const second = await context.newPage();
       await second.goto(served.url);
       await second.waitForSelector('#play-here', {timeout: 30000});
       assert.match(await second.textContent('#message'), /^Glyphery is open in another tab/);
       // It never loaded the game, so it read and wrote nothing of the saves.
       assert.equal(await second.evaluate(() => window.glyphery.scene), undefined);

       await second.click('#play-here');
       await g.waitForScene(second, 'MenuScene');
       // The first made way: it says so and draws no more frames.
       await first.waitForSelector('#play-here', {timeout: 10000});
       const stopped = await g.frames(first);
       await second.waitForTimeout(500);
       assert.equal(await g.frames(first), stopped);
       // The first tab's saves came along: this start counts one run more.
       assert.equal((await g.probe(second)).runCount, runs + 1);

       // And back: the first takes the game over again on its own button.
       await first.click('#play-here');
       await g.waitForScene(first, 'MenuScene');
       await second.waitForSelector('#play-here', {timeout: 10000});
       assert.equal((await g.probe(first)).runCount, runs + 2);
       await context.close();
     });
});
