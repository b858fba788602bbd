// What the user meets after leaving the fix page, coming back to the window, or starting the service late.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const open = (lastPage, script = {}) =>
  openPage(browser, server.origin, {
    storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': lastPage },
    ...script,
    answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) }
  });
const heading = (p) => p.page.locator('#pane-heading').innerText();
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const health = (p) => p.page.locator('.side .health').innerText();
const flagged = { category: 'audio', root_cause: 'audio.muted', title: 'The sound is off', summary: 'The speaker is muted.' };

test('the tray\'s "Fix internet" shows the run with its progress, Stop and result from every page', async () => {
  for (const from of ['chat', 'past', 'settings']) {
    const p = await open(from, { answers: { run: { __hold: true } } });
    await ready(p);
    await settle(p, async () => (await p.page.locator('[aria-current=page]').getAttribute('data-page')) === from, from);
    await p.emit('tray-fix', 'internet');
    await settle(p, async () => (await heading(p)) === 'Checking the internet connection…', `working title from ${from}`);
    assert.equal(await p.page.locator('[aria-current=page]').getAttribute('data-page'), 'fix');
    await p.page.evaluate(() => window.__held[0].args.onProgress.onmessage({ step: 'Looking at the Wi-Fi' }));
    await settle(p, async () => (await p.page.locator('.step[aria-live]').innerText()) === 'Looking at the Wi-Fi', 'progress');
    assert.equal(await p.page.locator('[data-stop]').count(), 1, `Stop from ${from}`);
    await p.page.evaluate(() => window.__held[0].resolve({ status: 'fixed', run_id: 'r1', category: 'internet', summary: 'Wi-Fi is back.', findings: [], actions: [] }));
    await settle(p, async () => (await heading(p)) === 'The internet works again', `result from ${from}`);
    // Starting a run is the user's own page change.
    assert.equal(await p.page.evaluate(() => localStorage.getItem('tinkerly.lastPage')), 'fix');
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  }
});

test('the tiles keep the system\'s order when the service names the categories; digit 1 is still the internet', async () => {
  const p = await open('fix', { answers: { status: { ...STATUS, categories: ['bluetooth', 'audio', 'camera', 'internet'] }, run: { __hold: true } } });
  await ready(p);
  const tiles = () => p.page.locator('.tiles:not(.extra) [data-tile]').evaluateAll((els) => els.map((e) => e.getAttribute('data-tile')));
  await settle(p, async () => (await tiles()).length === 3, 'three tiles');
  assert.deepEqual(await tiles(), ['internet', 'audio', 'bluetooth']);
  assert.deepEqual(await p.page.locator('.tiles:not(.extra) kbd').allInnerTexts(), ['1', '2', '3']);
  await p.page.keyboard.press('1');
  await settle(p, async () => (await p.names()).includes('run'), 'run');
  assert.deepEqual((await p.calls()).find((c) => c.cmd === 'run').args.params, { category: 'internet' });
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('showing the window again from the tray right after a run keeps its question or its result', async () => {
  const question = { status: 'needs_user', run_id: 'r1', category: 'slow', summary: 'An app is hogging the computer.',
    needs_user: { kind: 'confirm_close_app', prompt: 'Close the app Photo Studio?' }, findings: [], actions: [] };
  const fixed = { status: 'fixed', run_id: 'r2', category: 'slow', summary: 'Two start-up apps were turned off.', findings: [],
    actions: [{ fix: 'startup_off', status: 'applied', summary: 'Turned off two start-up apps' }] };
  for (const [result, shown] of [[question, 'Close the app Photo Studio?'], [fixed, 'The computer should be faster now']]) {
    const p = await open('fix', { answers: { status: { ...STATUS, flagged: [flagged] }, run: result } });
    await ready(p);
    await p.page.locator('[data-tile=slow]').click();
    await settle(p, async () => (await p.page.getByText(shown).count()) === 1, shown);
    await p.emit('tray-open', null);
    await settle(p, async () => (await p.names()).filter((n) => n === 'status').length === 2, 'the light status');
    await p.page.waitForTimeout(50);
    assert.equal(await p.page.getByText(shown).count(), 1, `still on screen: ${shown}`);
    assert.equal(await p.page.locator('.tiles').count(), 0, 'the fix home did not replace it');
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  }
});

test('an unreachable service is never "Everything looks OK"; a failed run is not either', async () => {
  const p = await open('settings', { failures: { status: 'Tinkerly service is not running' } });
  await ready(p);
  await settle(p, async () => (await p.page.locator('[data-helper]').innerText()) === 'Not running', 'helper state');
  assert.equal(await health(p), 'Tinkerly helper\nNot running');
  assert.equal(await p.page.getByText('Internet', { exact: true }).count(), 0, 'no internet state without the service');
  assert.equal(await p.page.getByText('Offline').count(), 0);

  // The service comes back; a run that could not fix the sound, then one whose call fails.
  await p.page.evaluate(() => {
    delete window.__failures.status;
    window.__answers.run = { status: 'failed', run_id: 'r1', category: 'audio', summary: 'The driver would not start.', findings: [], actions: [] };
  });
  await p.page.locator('[data-page=settings]').click();
  await settle(p, async () => (await p.page.locator('[data-helper]').innerText()) === 'Running', 'helper back');
  assert.equal(await p.page.getByText('Connected').count(), 1);
  await settle(p, async () => /^Everything looks OK/.test(await health(p)), 'all well again');
  await p.page.locator('[data-page=fix]').click();
  await p.page.locator('[data-tile=audio]').click();
  await settle(p, async () => (await heading(p)) === "Tinkerly couldn't fix this", 'failed title');
  assert.match(await health(p), /^Not fixed\nChecked just now$/);
  await p.page.locator('[data-done]').click();
  await settle(p, async () => /^Everything looks OK/.test(await health(p)), 'all well after Done');

  await p.page.evaluate(() => (window.__failures.run = 'service closed the connection'));
  await p.page.locator('[data-tile=audio]').click();
  await settle(p, async () => (await heading(p)) === "Tinkerly's helper isn't answering", 'error title');
  assert.equal(await health(p), 'Not fixed');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a service that starts after the window brings the flagged list and the first check with its first answer', async () => {
  const first = { run_id: '2026-03-01T09:00:00Z-f', status: 'needs_user', category: 'first_scan', summary: 'Found one thing',
    findings: [{ id: 'audio.muted', ok: false, summary: 'Muted', evidence: { category: 'audio' } }] };
  const p = await open('fix', { failures: { status: 'Tinkerly service is not running' }, answers: { first_scan: first } });
  await ready(p);
  assert.equal((await p.names()).includes('first_scan'), false);
  await p.page.evaluate((f) => {
    delete window.__failures.status;
    window.__answers.status = { online: true, assistant: 'ready', account: null, flagged: [f] };
  }, flagged);
  await p.page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await settle(p, async () => (await p.page.locator('.tile-box.flagged [data-tile=audio]').count()) === 1, 'flagged tile');
  await settle(p, async () => (await p.page.locator('[data-first-check]').count()) === 1, 'first-check banner');
  assert.match(await p.page.locator('[data-first-check]').innerText(), /Tinkerly checked your computer and found 1 thing\. Let Tinkerly fix it\?/);
  assert.match(await health(p), /^Tinkerly noticed a problem/);
  assert.equal((await p.names()).filter((n) => n === 'first_scan').length, 1);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('"Show in Explorer" that cannot open the folder says so and where the report is', async () => {
  const result = { status: 'fixed', run_id: '2026-03-03T08:00:00Z-c', category: 'audio', summary: 'Sound is back.', findings: [], actions: [] };
  const saved = 'C:\\Users\\ada\\Downloads\\tinkerly-report-2026-03-03T08-00-00Z-c.pdf';
  const p = await open('fix', { answers: { run: result, save_report: saved }, failures: { 'plugin:opener|reveal_item_in_dir': 'no file manager' } });
  await ready(p);
  await p.page.locator('[data-tile=audio]').click();
  await p.page.locator('[data-save]').click();
  await p.page.locator('[data-reveal]').click();
  await settle(p, async () => (await p.page.locator('.note').innerText()).startsWith("That didn't work."), 'failure note');
  assert.equal(await p.page.locator('.note').innerText(),
    "That didn't work. You can do it yourself: Saved to Downloads: tinkerly-report-2026-03-03T08-00-00Z-c.pdf Show in Explorer");
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the recover screen\'s "Show in folder" that cannot open the folder says so and where the copy is', async () => {
  const item = { id: 'i1', name: 'budget.xlsx', from: 'C:\\Users\\ada\\Documents', source: 'recycle_bin', when: '2026-03-01T09:15:00Z', kind: 'file', size: 1536 };
  const copy = 'C:\\Users\\ada\\Desktop\\Recovered\\budget.xlsx';
  const p = await open('fix', { answers: { recover_points: { points: [] }, recover_search: { results: [item] }, recover_restore: { path: copy, run_id: 'r-9' } } });
  await ready(p);
  await p.page.locator('[data-tile=recover]').click();
  await p.page.locator('[data-query]').fill('budget');
  await p.page.locator('[data-query]').press('Enter');
  const found = p.page.locator('[data-item=i1]');
  await found.getByRole('button', { name: 'Restore budget.xlsx' }).click();
  const reveals = async () => (await p.calls()).filter((c) => c.cmd === 'plugin:opener|reveal_item_in_dir').length;
  await settle(p, async () => (await reveals()) === 1, 'the folder opened after the restore');
  assert.equal(await found.locator('.note').count(), 0);

  await p.page.evaluate(() => (window.__failures['plugin:opener|reveal_item_in_dir'] = 'no file manager'));
  await found.getByRole('button', { name: 'Show in folder' }).click();
  await settle(p, async () => (await found.locator('.note').count()) === 1, 'failure note');
  assert.equal(await found.locator('.note').innerText(), "That didn't work. You can do it yourself: Copied to Desktop › Recovered");
  assert.equal(await found.getByRole('status').filter({ hasText: "That didn't work." }).count(), 1);

  // Once the file manager opens again, the note goes.
  await p.page.evaluate(() => delete window.__failures['plugin:opener|reveal_item_in_dir']);
  await found.getByRole('button', { name: 'Show in folder' }).click();
  await settle(p, async () => (await found.locator('.note').count()) === 0, 'note gone');
  assert.equal(await reveals(), 3);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});
