// The screens the first frame cannot show load apart from the start chunk: never before the page's first
// command call, and a screen asked for before its code arrives shows, styled and focused, once it does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, BUILD } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const manifest = JSON.parse(readFileSync(join(BUILD, '..', '.vite', 'manifest.json'), 'utf8'));
// Every part loaded on demand but the other languages' texts, which load only when that language is chosen.
const lazyScreens = Object.entries(manifest)
  .filter(([src, chunk]) => chunk.isDynamicEntry && !src.startsWith('src/lib/i18n/'))
  .map(([src, chunk]) => ({ name: src.split('/').pop().replace(/\.svelte(\.ts)?$/, ''), file: chunk.file, css: chunk.css ?? [] }));
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');

test('no screen or part that loads on demand is fetched or preloaded before the first command call', async () => {
  assert.deepEqual(lazyScreens.map((s) => s.name).sort(),
    ['ChatPage', 'HistoryPage', 'PhoneCheckScreen', 'RecoverScreen', 'ReportDialog', 'RunView', 'SettingsPage', 'SignInDialog',
      'SignInPanel', 'StepList', 'UpdateRequired', 'run']);
  const index = readFileSync(join(BUILD, 'index.html'), 'utf8');
  for (const s of lazyScreens) for (const f of [s.file, ...s.css]) assert.ok(!index.includes(f), `${s.name} is in index.html`);

  const p = await openPage(browser, server.origin, { storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' }, answers: BASE_ANSWERS });
  await ready(p);
  const fetched = () => p.page.evaluate(() => performance.getEntriesByType('resource').map((e) => ({ url: e.name, at: e.startTime })));
  // Right after start every one of them is on its way, so a click finds its screen there.
  await settle(p, async () => {
    const urls = (await fetched()).map((e) => e.url);
    return lazyScreens.every((s) => urls.some((u) => u.endsWith(s.file)));
  }, 'every screen loaded after start');
  const firstCall = await p.page.evaluate(() => window.__firstCallAt);
  const early = (await fetched()).filter((e) => e.at < firstCall && lazyScreens.some((s) => [s.file, ...s.css].some((f) => e.url.endsWith(f))));
  assert.deepEqual(early, []);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a screen shown before its code has arrived appears once it does, with its styles and the focus on its heading', async () => {
  const settings = lazyScreens.find((s) => s.name === 'SettingsPage');
  assert.ok(settings.css.length > 0, 'the settings screen has styles of its own');
  const held = [];
  let release;
  const gate = new Promise((r) => (release = r));
  const hold = async (route) => {
    held.push(route.request().url());
    await gate;
    await route.continue();
  };
  const patterns = [settings.file, ...settings.css].map((f) => '**/' + f);
  for (const pattern of patterns) await browser.context.route(pattern, hold);
  try {
    const p = await openPage(browser, server.origin, { storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'settings' }, answers: BASE_ANSWERS });
    await ready(p);
    await settle(p, async () => held.length === patterns.length, 'the settings code requested');
    assert.equal(await p.page.locator('main.pane > *').count(), 0);
    // The moment the heading appears, the screen's own stylesheet must already be in the document.
    await p.page.evaluate(() => {
      new MutationObserver((_, o) => {
        if (!document.querySelector('#pane-heading')) return;
        window.__styledOnArrival = [...document.styleSheets].some((s) => /SettingsPage\.[^/]*\.css$/.test(s.href ?? ''));
        o.disconnect();
      }).observe(document.body, { childList: true, subtree: true });
    });
    release();
    await settle(p, async () => (await p.page.locator('#pane-heading').count()) === 1, 'the settings screen');
    assert.equal(await p.page.locator('#pane-heading').innerText(), 'Settings');
    assert.equal(await p.page.evaluate(() => window.__styledOnArrival), true);
    await settle(p, () => p.page.evaluate(() => document.activeElement?.id === 'pane-heading'), 'focus on the heading');
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  } finally {
    for (const pattern of patterns) await browser.context.unroute(pattern, hold);
  }
});

test('a screen whose code failed to load says so in the console and loads when next asked for', async () => {
  const settings = lazyScreens.find((s) => s.name === 'SettingsPage');
  let failing = true;
  const flaky = (route) => (failing ? route.fulfill({ status: 500, body: '' }) : route.continue());
  await browser.context.route('**/' + settings.file, flaky);
  try {
    const p = await openPage(browser, server.origin, { storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' }, answers: BASE_ANSWERS });
    await ready(p);
    const logged = (m) => /a screen could not be loaded/.test(m);
    await settle(p, async () => p.problems.some(logged), 'the failure in the console');
    failing = false;
    await p.page.locator('nav [data-page=settings]').click();
    await settle(p, async () => (await p.page.locator('#pane-heading').count()) === 1, 'the settings screen');
    assert.equal(await p.page.locator('#pane-heading').innerText(), 'Settings');
    await settle(p, () => p.page.evaluate(() => document.activeElement?.id === 'pane-heading'), 'focus on the heading');
    assert.deepEqual((await p.clean()).filter((m) => !logged(m) && !/status of 500/.test(m)), []);
    await p.page.close();
  } finally {
    await browser.context.unroute('**/' + settings.file, flaky);
  }
});

test('a tile pressed before the run code has arrived starts its run once it does', async () => {
  const code = lazyScreens.find((s) => s.name === 'run');
  let release;
  const gate = new Promise((r) => (release = r));
  let asked = false;
  const hold = async (route) => {
    asked = true;
    await gate;
    await route.continue();
  };
  await browser.context.route('**/' + code.file, hold);
  try {
    const p = await openPage(browser, server.origin, {
      storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' },
      answers: { ...BASE_ANSWERS, run: { status: 'healthy', summary: 'Sound works', findings: [], actions: [] } }
    });
    await ready(p);
    await settle(p, async () => asked, 'the run code requested');
    await p.page.locator('[data-tile=audio]').click();
    assert.ok(!(await p.names()).includes('run'));
    release();
    await settle(p, async () => (await p.names()).includes('run'), 'the run');
    await settle(p, async () => /Sound works/.test(await p.page.locator('main.pane').innerText()), 'the run view with its answer');
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  } finally {
    await browser.context.unroute('**/' + code.file, hold);
  }
});
