// Memory that must not stay behind: a run's progress handler is let go once the run is over, even where the
// core keeps the channel, so many runs with long step lists leave the JavaScript heap where it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveBuild, launch, openPage, BASE_ANSWERS, settle } from './harness.js';

let server;
let browser;
before(async () => {
  server = await serveBuild();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('runs with 1,000 progress lines each keep no heap behind', async () => {
  const steps = Array.from({ length: 1000 }, (_, i) => ({ step: 'Checking part ' + i + ' of the disk', pct: i / 10 }));
  const result = { status: 'fixed', run_id: 'r', category: 'slow', summary: 'Done.', findings: [], actions: [] };
  const p = await openPage(browser, server.origin, {
    storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' },
    keepChannels: true,
    answers: { ...BASE_ANSWERS, run: { __steps: steps, result } }
  });
  await settle(p, async () => (await p.names()).includes('history'), 'start-up');
  const cdp = await p.page.context().newCDPSession(p.page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  // Clicks from inside the page: handles the test takes to elements would keep them alive themselves.
  const run = async () => {
    await p.page.keyboard.press('7');
    await p.page.keyboard.press('2');
    await p.page.waitForFunction(() => !!document.querySelector('[data-done]'));
    await p.page.evaluate(() => document.querySelector('[data-done]').click());
  };
  for (let i = 0; i < 3; i++) await run();
  const start = await heap();
  for (let i = 0; i < 15; i++) await run();
  const grown = (await heap()) - start;
  assert.equal(await p.page.evaluate(() => window.__keptChannels.length), 18);
  assert.ok(grown < 600_000, `the heap grew by ${grown} bytes over 15 runs`);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});
