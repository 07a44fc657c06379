// A game in the page survives the page: reloaded mid-turn (as a phone ends a tab), or
// taken over by another tab, the menu offers Continue, and the turn comes back with the
// same deal and the fuse where it stood (or a few seconds earlier, never later).
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import * as g from './glyphery.mjs';

const middle = (r) => ({x: r[0] + r[2] / 2, y: g.kScreen.height - (r[1] + r[3] / 2)});
const placing = (p) => p.board && p.board.state === 3;

async function playUntilPlacing(page) {
  await g.waitForScene(page, 'MenuScene');
  const menu = await g.probe(page);
  assert.ok(menu.buttons.Play, JSON.stringify(menu.buttons));
  assert.equal(menu.buttons.Continue, undefined, 'no game kept yet');
  await g.click(page, middle(menu.buttons.Play));
  return g.waitForProbe(page, placing);
}

async function continueFromMenu(page) {
  await g.waitForScene(page, 'MenuScene');
  const menu = await g.probe(page);
  assert.ok(menu.buttons.Continue, `Continue on the menu: ${JSON.stringify(menu.buttons)}`);
  await g.click(page, middle(menu.buttons.Continue));
  await g.waitForProbe(page, placing);
  await g.nextFrames(page);
  return g.probe(page);
}

describe('a game that survives the page', () => {
  const served = g.servedPageAndBrowser();

  it('reloaded mid-turn, it continues with the same deal, the letters back in the frame',
     async () => {
       const context = await served.browser.newContext({viewport: g.kScreen});
       const page = await context.newPage();
       await page.goto(served.url);
       const start = (await playUntilPlacing(page)).board;
       // Two letters on the board, and some seconds of fuse burnt.
       await g.drag(page, g.inFrame(0, start.dealt.length), g.onCell(0, 5, start.offsetY));
       await g.drag(page, g.inFrame(1, start.dealt.length), g.onCell(1, 5, start.offsetY));
       await page.waitForTimeout(7000);
       const left = (await g.probe(page)).board;
       assert.equal(left.inFrame.filter((f) => !f).length, 2, JSON.stringify(left));

       await page.reload();
       const back = (await continueFromMenu(page)).board;
       assert.equal(back.dealt, start.dealt, 'the same deal in the same order');
       assert.deepEqual(back.inFrame, start.inFrame, 'the placed letters back in the frame');
       assert.deepEqual(back.rows, start.rows);
       assert.equal(back.lives, start.lives);
       // The fuse as it was kept: at most a few seconds given back, never more time than
       // the turn had when the page went.
       const was = parseFloat(left.fuse), now = parseFloat(back.fuse);
       assert.ok(now <= was + 5.5 && now >= was - 2, `fuse ${was} then ${now}`);
       await context.close();
     });

  it('taken over by another tab, the game continues there', async () => {
    const context = await served.browser.newContext({viewport: g.kScreen});
    const first = await context.newPage();
    await first.goto(served.url);
    const start = (await playUntilPlacing(first)).board;
    await first.waitForTimeout(3000);
    const fuse = parseFloat((await g.probe(first)).board.fuse);

    const second = await context.newPage();
    await second.goto(served.url);
    await second.waitForSelector('#play-here', {timeout: 30000});
    await second.click('#play-here');
    const back = (await continueFromMenu(second)).board;
    assert.equal(back.dealt, start.dealt);
    assert.ok(Math.abs(parseFloat(back.fuse) - fuse) < 2.5, `fuse ${fuse} then ${back.fuse}`);
    await context.close();
  });
});
