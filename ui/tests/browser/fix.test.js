import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const seen = { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' };
const open = (script = {}) =>
  openPage(browser, server.origin, { storage: seen, ...script, answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) } });
const heading = (p) => p.page.locator('#pane-heading').innerText();
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const runCalls = async (p) => (await p.calls()).filter((c) => c.cmd === 'run').map((c) => c.args.params);

test('a digit key starts its tile; the run view shows progress, then the result, and undo puts it back', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await ready(p);
  assert.equal(await p.page.locator('[data-tile]').count(), 9, 'six tiles, then speed, recover and phone');
  await p.page.keyboard.press('7');
  await p.page.keyboard.press('2');
  await settle(p, async () => (await heading(p)) === 'Looking for what slows the computer down…', 'working title');
  assert.deepEqual(await runCalls(p), [{ category: 'slow' }]);
  await p.page.evaluate(() => {
    const ch = window.__held[0].args.onProgress;
    ch.onmessage({ step: 'Looking at start-up apps' });
    ch.onmessage({ step: 'Measuring the disk' });
  });
  await settle(p, async () => (await p.page.locator('[data-state=wait]').count()) === 1, 'waiting row');
  assert.equal(await p.page.locator('.step[aria-live]').innerText(), 'Measuring the disk');
  assert.equal(await p.page.locator('li[data-state=ok]').count(), 1);
  await p.page.evaluate(() =>
    window.__held[0].resolve({
      status: 'fixed', run_id: '2026-03-01T09:15:00Z-1', category: 'slow', summary: 'Two start-up apps were turned off.',
      findings: [], actions: [{ fix: 'startup_off', status: 'applied', summary: 'Turned off two start-up apps' }]
    })
  );
  await settle(p, async () => (await heading(p)) === 'The computer should be faster now', 'fixed title');
  assert.equal(await p.page.locator('[data-run-tone]').getAttribute('data-run-tone'), 'ok');
  await p.page.evaluate(() => (window.__answers.rollback = { status: 'fixed', actions: [{ fix: 'startup_off', status: 'rolled_back', summary: 'Turned off two start-up apps' }] }));
  await p.page.getByRole('button', { name: 'Undo this change: Turned off two start-up apps' }).click();
  await settle(p, async () => (await heading(p)) === 'Changes undone', 'undone title');
  const rollback = (await p.calls()).find((c) => c.cmd === 'rollback');
  assert.deepEqual(rollback.args, { runId: '2026-03-01T09:15:00Z-1', language: null });
  await p.page.locator('[data-done]').click();
  assert.equal(await heading(p), 'What do you need help with?');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('Stop cancels the run and shows the stopped banner; the late answer changes nothing', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await ready(p);
  await p.page.locator('[data-tile=audio]').click();
  await p.page.locator('[data-stop]').click();
  await settle(p, async () => (await p.page.locator('[data-banner]').count()) === 1, 'banner');
  assert.match(await p.page.locator('[data-banner]').innerText(), /Tinkerly stopped/);
  assert.ok((await p.names()).includes('cancel'));
  await p.page.evaluate(() => window.__held[0].resolve({ status: 'fixed', summary: 'late' }));
  await p.page.waitForTimeout(50);
  assert.equal(await heading(p), 'What do you need help with?');
  assert.equal(await p.page.locator('[data-tile=audio]').isEnabled(), true);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('Stop stays where it is while progress rows come in, so a click there still stops the run', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await ready(p);
  await p.page.locator('[data-tile=audio]').click();
  const stop = p.page.locator('[data-stop]');
  const progress = (step) => p.page.evaluate((s) => window.__held[0].args.onProgress.onmessage({ step: s }), step);
  await progress('Looking at the speakers');
  await settle(p, async () => (await p.page.locator('.step[aria-live]').innerText()) === 'Looking at the speakers', 'first step');
  const first = await stop.boundingBox();
  const moved = [];
  for (const step of ['Reading the volume', 'Checking the sound driver', 'Looking for apps that hold the speaker', 'Testing the headphone socket',
    'Reading the Bluetooth headsets', 'Checking the sound service', 'Playing a test tone']) {
    await progress(step);
    await settle(p, async () => (await p.page.locator('.step[aria-live]').innerText()) === step, step);
    const box = await stop.boundingBox();
    if (box.x !== first.x || box.y !== first.y) moved.push(`${step}: ${box.x},${box.y}`);
  }
  assert.deepEqual(moved, [], `Stop was at ${first.x},${first.y}`);
  await p.page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
  await settle(p, async () => (await p.names()).includes('cancel'), 'cancel');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a declined confirmation ends calm: "OK, Tinkerly left it as it is"', async () => {
  const question = { status: 'needs_user', run_id: 'r1', category: 'slow', summary: 'An app is hogging the computer.',
    needs_user: { kind: 'confirm_close_app', prompt: 'Close the app Photo Studio?' }, findings: [], actions: [] };
  const p = await open({ answers: { run: question } });
  await ready(p);
  await p.page.locator('[data-tile=slow]').click();
  await settle(p, async () => (await p.page.getByText('Close the app Photo Studio?').count()) === 1, 'question');
  await p.page.evaluate(() => (window.__answers.run = { status: 'failed', run_id: 'r2', summary: 'Not changed', findings: [], actions: [] }));
  await p.page.getByRole('button', { name: 'No, leave it' }).click();
  await settle(p, async () => (await heading(p)) === 'OK, Tinkerly left it as it is', 'declined title');
  assert.equal(await p.page.locator('.lead').innerText(), 'Nothing was deleted or closed.');
  assert.equal(await p.page.locator('[data-run-tone]').getAttribute('data-run-tone'), 'calm');
  assert.deepEqual((await runCalls(p))[1], { category: 'slow', run_id: 'r1', answer: { confirm_close_app: 'no' } });
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('noticed problems: three show, "1 more problem" opens the fourth; "Not now" hides one for now', async () => {
  const f = (category, over = {}) => ({ category, root_cause: category + '.x', title: 'Problem with ' + category, summary: 'Summary of ' + category, ...over });
  const status = { ...STATUS, flagged: [f('camera'), f('display'), f('keyboard'), f('driver'), f('internet', { root_cause: 'internet.down', maybe_deliberate: true })] };
  const p = await open({ answers: { status, prefs: { auto_brightness: false, dismissed: [] }, dismiss: { auto_brightness: false, dismissed: [] } } });
  await ready(p);
  await settle(p, async () => (await p.page.locator('[data-noticed] > button.flag').count()) === 3, 'three noticed');
  await p.page.getByRole('button', { name: '1 more problem' }).click();
  await settle(p, () => p.page.evaluate(() => document.activeElement?.textContent?.includes('Problem with driver')), 'focus on the fourth');
  const internet = p.page.locator('.tile-box.flagged');
  assert.match(await internet.innerText(), /Possible problem: Summary of internet/);
  await internet.getByRole('button', { name: 'Not now' }).click();
  await settle(p, async () => (await p.page.locator('[data-feedback]').count()) === 1, 'feedback');
  assert.match(await p.page.locator('[data-feedback]').innerText(), /Hidden for now\./);
  assert.deepEqual((await p.calls()).find((c) => c.cmd === 'dismiss').args, { category: 'internet', rootCause: 'internet.down', again: false });
  assert.equal(await p.page.evaluate(() => document.activeElement?.textContent), 'Undo');
  assert.equal(await p.page.locator('.tile-box.flagged').count(), 0);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('first check: "Yes" fixes audio, then printer only because audio ended well', async () => {
  const finding = (category) => ({ id: category + '.x', ok: false, summary: category, evidence: { category } });
  const first = { run_id: '2026-03-01T09:00:00Z-f', status: 'needs_user', category: 'first_scan', summary: 'Found things',
    findings: [finding('audio'), finding('printer'), { id: 'bt', ok: false, summary: 'bt', evidence: { category: 'bluetooth', maybe_deliberate: true } }] };
  const p = await open({ answers: { first_scan: first, run: { status: 'healthy', summary: 'Fine', findings: [], actions: [] } } });
  await ready(p);
  await settle(p, async () => (await p.page.locator('[data-first-check]').count()) === 1, 'first-check banner');
  assert.match(await p.page.locator('[data-first-check]').innerText(),
    /Tinkerly checked your computer and found 3 things\. Let Tinkerly fix 2 of them\? The rest may be your own choice\./);
  await p.page.getByRole('button', { name: 'Yes, go ahead' }).click();
  await settle(p, async () => (await runCalls(p)).length === 2, 'two runs');
  assert.deepEqual(await runCalls(p), [{ category: 'audio' }, { category: 'printer' }]);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('offline: no describe box, the tiles still work; online the box starts a chat', async () => {
  const p = await open({ answers: { status: { ...STATUS, online: false, assistant: 'offline' } } });
  await ready(p);
  assert.equal(await p.page.locator('#describe').count(), 0);
  assert.equal(await p.page.locator('[data-tile=internet]').isEnabled(), true);
  await p.page.close();

  const q = await open({ answers: { run: { __hold: true } } });
  await ready(q);
  await q.page.locator('#describe').fill('  my emails stopped arriving ');
  await q.page.keyboard.press('2');
  assert.equal((await runCalls(q)).length, 0, 'a digit typed into the box is text, not a tile');
  await q.page.locator('form.describe button[type=submit]').click();
  await settle(q, async () => (await runCalls(q)).length === 1, 'chat run');
  const [params] = await runCalls(q);
  assert.equal(params.category, 'freeform');
  assert.equal(params.text, 'my emails stopped arriving 2');
  assert.equal(await q.page.locator('[aria-current=page]').getAttribute('data-page'), 'chat');
  assert.deepEqual(await q.clean(), []);
  await q.page.close();
});

test('steps for the user with assist: the assist block and numbered steps, no hero', async () => {
  const solo = { status: 'needs_user', needs_user: null, assist: true, run_id: 'r1', category: 'pointer', summary: 'The touchpad is switched off in Settings.',
    steps_for_user: ['Open {ui:settings} Settings.', 'Turn on the touchpad.'], findings: [], actions: [] };
  const p = await open({ answers: { run: solo } });
  await ready(p);
  await p.page.locator('[data-tile=pointer]').click();
  await settle(p, async () => (await heading(p)) === 'The touchpad is switched off in Settings.', 'summary as heading');
  assert.equal(await p.page.locator('.hero').count(), 0);
  assert.equal(await p.page.getByRole('button', { name: 'Let Tinkerly do it' }).count(), 1);
  assert.deepEqual(await p.page.locator('li[data-state=step]').allInnerTexts(), ['1\nOpen Settings.', '2\nTurn on the touchpad.']);
  assert.equal(await p.page.locator('li[data-state=step] svg.icon').count(), 1, 'the settings picture');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a password question hides what is typed until "Show what I typed" is ticked', async () => {
  const ask = { status: 'needs_user', run_id: 'r1', category: 'internet', summary: 'Wi-Fi needs its password.',
    needs_user: { kind: 'wifi_password', prompt: 'Type the Wi-Fi password' }, findings: [], actions: [] };
  const p = await open({ answers: { run: ask } });
  await ready(p);
  await p.page.locator('[data-tile=internet]').click();
  const field = p.page.getByLabel('Type the Wi-Fi password');
  await settle(p, async () => (await field.count()) === 1, 'field');
  assert.equal(await field.getAttribute('type'), 'password');
  assert.equal(await p.page.getByRole('button', { name: 'Continue' }).isDisabled(), true);
  await field.fill('hunter2');
  await p.page.getByLabel('Show what I typed').check();
  assert.equal(await field.getAttribute('type'), 'text');
  await p.page.evaluate(() => (window.__answers.run = { status: 'fixed', run_id: 'r2', summary: 'Connected', findings: [], actions: [] }));
  await p.page.getByRole('button', { name: 'Continue' }).click();
  await settle(p, async () => (await heading(p)) === 'The internet works again', 'fixed');
  assert.deepEqual((await runCalls(p))[1], { category: 'internet', run_id: 'r1', answer: { wifi_password: 'hunter2' } });
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});
