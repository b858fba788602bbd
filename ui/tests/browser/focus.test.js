// What the user types is never lost: changes the user did not make (a run that ends elsewhere, the start page
// chosen once the status answers, a repair that starts by itself) leave the focus in the field being typed in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const open = (script = {}, lastPage = 'fix') =>
  openPage(browser, server.origin, {
    storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': lastPage },
    ...script,
    answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) }
  });
const held = (p, cmd) => p.page.evaluate((c) => (window.__held ?? []).filter((h) => h.cmd === c).length, cmd);
const focused = (p) => p.page.evaluate(() => document.activeElement?.id ?? document.activeElement?.tagName);
const field = (p, id) => p.page.locator('#' + id).inputValue();
// Two animation frames: every render and focus move the last answer caused has happened.
const frames = (p) => p.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const bluetoothFixed = { status: 'fixed', run_id: 'r1', category: 'bluetooth', summary: 'Bluetooth is on again.', findings: [],
  actions: [{ fix: 'ui', status: 'applied', summary: 'Switched Bluetooth on' }] };

test('a fix-page run that ends while the user types in the chat leaves the reply field its focus and every key', async () => {
  for (const end of ['answer', 'failure']) {
    const p = await open({ answers: { run: { __hold: true } } });
    await settle(p, async () => (await p.names()).includes('history'), 'start-up');
    await p.page.locator('[data-tile=bluetooth]').click();
    await settle(p, async () => (await held(p, 'run')) === 1, 'the Bluetooth repair');
    await p.page.locator('[data-page=chat]').click();
    await p.page.locator('#chat-field').click();
    await p.page.keyboard.type('My mouse ');
    await p.page.evaluate(([e, r]) => {
      const run = window.__held.find((h) => h.cmd === 'run');
      if (e === 'answer') run.resolve(r);
      else run.reject('service gone');
    }, [end, bluetoothFixed]);
    await settle(p, async () => (await p.page.locator('[data-health]').getAttribute('data-health')) !== 'fixing', `the run's ${end}`);
    await frames(p);
    await p.page.keyboard.type('jumps');
    assert.equal(await focused(p), 'chat-field', `after the run's ${end}`);
    assert.equal(await field(p, 'chat-field'), 'My mouse jumps', `after the run's ${end}`);
    // A page change the user makes still hands the focus to the pane's heading.
    await p.page.locator('[data-page=fix]').click();
    await settle(p, async () => (await p.page.locator('#pane-heading').innerText()) === 'What do you need help with?', 'the fix page');
    await frames(p);
    assert.equal(await focused(p), 'pane-heading');
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  }
});

test('the run view still focuses its heading when its run ends while the user waits on it', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await settle(p, async () => (await p.names()).includes('history'), 'start-up');
  await p.page.locator('[data-tile=bluetooth]').click();
  await settle(p, async () => (await held(p, 'run')) === 1, 'the Bluetooth repair');
  // The user tabs to Stop; the answer takes Stop away, so the heading is where the focus goes.
  await p.page.locator('[data-stop]').focus();
  await p.page.evaluate((r) => window.__held[0].resolve(r), bluetoothFixed);
  await settle(p, async () => (await p.page.locator('#pane-heading').innerText()) === 'Bluetooth works again', 'result');
  await frames(p);
  assert.equal(await focused(p), 'pane-heading');
  await p.page.close();
});

test('the start page chosen once the status answers does not take the describe box from the user typing in it', async () => {
  const p = await open({ answers: { status: { __hold: true } } }, 'chat');
  await settle(p, async () => (await held(p, 'status')) === 1, 'status asked');
  await p.page.locator('#describe').click();
  await p.page.keyboard.type('No sound');
  await p.page.evaluate((s) => window.__held.find((h) => h.cmd === 'status').resolve(s), STATUS);
  await settle(p, async () => (await p.names()).includes('history'), 'start-up done');
  await frames(p);
  await p.page.keyboard.type(' at all');
  assert.equal(await p.page.locator('[aria-current=page]').getAttribute('data-page'), 'fix');
  assert.equal(await focused(p), 'describe');
  assert.equal(await field(p, 'describe'), 'No sound at all');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('coming back to the window with a problem noticed meanwhile leaves the user typing in the chat where they are', async () => {
  const p = await open({}, 'chat');
  await settle(p, async () => (await p.names()).includes('history'), 'start-up');
  await settle(p, async () => (await p.page.locator('#chat-field').count()) === 1, 'the chat');
  await p.page.locator('#chat-field').click();
  await p.page.keyboard.type('The sound ');
  const statuses = (await p.names()).filter((n) => n === 'status').length;
  await p.page.evaluate(() => {
    const shown = (state) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    shown('hidden');
    window.__emit('service-event', { event: 'flagged', category: 'audio', root_cause: 'audio.muted', title: 'The sound is off', summary: 'Muted.' });
    shown('visible');
  });
  await settle(p, async () => (await p.names()).filter((n) => n === 'status').length > statuses, 'the light status');
  await frames(p);
  await p.page.keyboard.type('is gone');
  assert.equal(await p.page.locator('[aria-current=page]').getAttribute('data-page'), 'chat');
  assert.equal(await focused(p), 'chat-field');
  assert.equal(await field(p, 'chat-field'), 'The sound is gone');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the first check\'s next repair starts by itself without taking the user out of the chat', async () => {
  const firstScan = { status: 'healthy', run_id: 'fs1', findings: [
    { id: 'audio.muted', ok: false, summary: 'Sound is muted', evidence: { category: 'audio' } },
    { id: 'printer.paused', ok: false, summary: 'Printer paused', evidence: { category: 'printer' } }] };
  const p = await open({ answers: { first_scan: firstScan, run: { __hold: true } } });
  await settle(p, async () => (await p.page.locator('[data-first-check] .primary').count()) === 1, 'the offer');
  await p.page.locator('[data-first-check] .primary').click();
  await settle(p, async () => (await held(p, 'run')) === 1, 'the sound repair');
  await p.page.locator('[data-page=chat]').click();
  await p.page.locator('#chat-field').click();
  await p.page.keyboard.type('Is the ');
  await p.page.evaluate(() => window.__held[0].resolve({ status: 'fixed', run_id: 'r1', category: 'audio', summary: 'Sound is on.', findings: [], actions: [] }));
  await settle(p, async () => (await held(p, 'run')) === 2, 'the printer repair');
  await frames(p);
  await p.page.keyboard.type('printer done?');
  assert.equal(await p.page.locator('[aria-current=page]').getAttribute('data-page'), 'chat');
  assert.equal(await focused(p), 'chat-field');
  assert.equal(await field(p, 'chat-field'), 'Is the printer done?');
  await p.page.locator('[data-page=fix]').click();
  await settle(p, async () => (await p.page.locator('#pane-heading').innerText()) === 'Checking the printer…', 'the printer run on the fix page');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});
