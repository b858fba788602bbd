import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const open = (lastPage, answers = {}) =>
  openPage(browser, server.origin, { storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': lastPage }, answers: { ...BASE_ANSWERS, ...answers } });
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const calls = async (p, cmd) => (await p.calls()).filter((c) => c.cmd === cmd).map((c) => c.args);

const run = (id, over = {}) => ({
  run_id: id, category: 'audio', status: 'fixed', summary: 'Sound ' + id, findings: [{ id: 'a.b', ok: true, before_ok: false, summary: 'Speaker unmuted' }],
  actions: [{ fix: 'unmute', status: 'applied', summary: 'Unmuted the speaker' }], steps_for_user: [], needs_user: null, ...over
});

test('history lists runs newest first; undo without actions marks the changes undone', async () => {
  const history = [run('2026-03-01T09:15:00Z-a'), run('2026-03-02T10:00:00Z-b', { category: 'printer', status: 'healthy', actions: [] })];
  const p = await open('past', { history, rollback: { status: 'fixed' } });
  await ready(p);
  await settle(p, async () => (await p.page.locator('details[data-run]').count()) === 2, 'two entries');
  const ids = await p.page.locator('details[data-run]').evaluateAll((els) => els.map((e) => e.getAttribute('data-run')));
  assert.deepEqual(ids, ['2026-03-02T10:00:00Z-b', '2026-03-01T09:15:00Z-a']);
  assert.match(await p.page.locator('details[data-run] summary').first().innerText(), /Printer: All fine/);
  const older = p.page.locator('details[data-run="2026-03-01T09:15:00Z-a"]');
  await older.locator('summary').click();
  // The entry's body is drawn on the details' toggle event, which comes in a task of its own after the click.
  const body = /What was checked[\s\S]*Speaker unmuted[\s\S]*What was changed[\s\S]*Unmuted the speaker/;
  await settle(p, async () => body.test(await older.innerText()), 'the opened entry');
  await older.locator('[data-undo]').click();
  await settle(p, async () => /Unmuted the speaker \(undone\)/.test(await older.innerText()), 'undone suffix');
  assert.match(await older.locator('summary').innerText(), /Sound: Undone/);
  assert.match(await older.innerText(), /Everything Tinkerly changed has been put back\./);
  assert.deepEqual(await calls(p, 'rollback'), [{ runId: '2026-03-01T09:15:00Z-a', language: null }]);
  assert.equal(await older.locator('[data-undo]').count(), 0);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a run recorded in another language shows in it; of the other tables only its own is fetched', async () => {
  const history = [run('2026-03-02T10:00:00Z-b', { category: 'printer', status: 'healthy', actions: [], language: 'de' })];
  const p = await open('past', { history });
  await ready(p);
  const summary = p.page.locator('details[data-run] summary');
  await settle(p, async () => /Drucker: Alles in Ordnung/.test(await summary.innerText()), 'German entry');
  const locales = await p.page.evaluate(async () => {
    const scripts = performance.getEntriesByType('resource').map((r) => r.name).filter((url) => url.endsWith('.js'));
    const texts = await Promise.all(scripts.map(async (url) => (await fetch(url)).text()));
    return ['en-GB', 'it-IT', 'de-DE', 'ru-RU'].filter((locale) => texts.some((text) => text.includes(`'${locale}'`) || text.includes(`"${locale}"`)));
  });
  assert.deepEqual(locales, ['en-GB', 'de-DE']);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the run view saves a report and reveals it; Details opens that run in the history, where a problem is reported', async () => {
  const result = run('2026-03-03T08:00:00Z-c', { details: 'The speaker was muted by an app.' });
  const saved = 'C:\\Users\\ada\\Downloads\\tinkerly-report-2026-03-03T08-00-00Z-c.pdf';
  const p = await open('fix', { run: result, history: [run('2026-03-01T09:15:00Z-a'), result], save_report: saved });
  await ready(p);
  await p.page.locator('[data-tile=audio]').click();
  await p.page.locator('[data-save]').click();
  assert.equal(await p.page.getByRole('button', { name: 'Report a problem' }).count(), 0, 'the run view has no report link');
  await settle(p, async () => (await p.page.getByText('Saved to Downloads: tinkerly-report-2026-03-03T08-00-00Z-c.pdf').count()) === 1, 'saved note');
  assert.equal((await calls(p, 'save_report'))[0].name, 'tinkerly-report-2026-03-03T08-00-00Z-c');
  await p.page.getByRole('button', { name: 'Show in Explorer' }).click();
  await settle(p, async () => (await calls(p, 'plugin:opener|reveal_item_in_dir')).length === 1, 'reveal');
  assert.deepEqual(await calls(p, 'plugin:opener|reveal_item_in_dir'), [{ path: saved }]);
  await p.page.getByRole('button', { name: 'Details' }).click();
  await settle(p, () => p.page.evaluate(() => document.activeElement?.closest('details')?.getAttribute('data-run') === '2026-03-03T08:00:00Z-c'), 'focused entry');
  const entry = p.page.locator('details[data-run="2026-03-03T08:00:00Z-c"]');
  assert.equal(await entry.getAttribute('open'), '');
  assert.match(await entry.innerText(), /The speaker was muted by an app\./);
  assert.equal(await entry.getByRole('button', { name: 'Report a problem' }).count(), 1);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('settings: a switch writes the preference and refreshes the status; Show again undismisses', async () => {
  const prefs = { auto_brightness: false, dismissed: [{ category: 'bluetooth', root_cause: 'bluetooth.off', title: 'Bluetooth is off' }] };
  const account = { email: 'ada@example.org', plan: 'free', used: 12, limit: 50, resets: '2026-04-01' };
  const p = await open('settings', { prefs, status: { ...STATUS, account }, dismiss: { auto_brightness: false, dismissed: [] } });
  await ready(p);
  await settle(p, async () => (await p.page.locator('[data-pref=auto_brightness]').count()) === 1, 'switches');
  assert.equal(await p.page.locator('[data-pref=warn_bluetooth]').count(), 0, 'no Bluetooth switch without the field');
  assert.equal(await p.page.locator('[data-usage]').innerText(), '12 of 50 questions this month, resets 1 Apr');
  assert.equal(await p.page.locator('[data-helper]').innerText(), 'Running');

  await p.page.evaluate(() => (window.__calls.length = 0));
  await p.page.evaluate(() => (window.__answers.prefs = { auto_brightness: true, dismissed: window.__answers.prefs.dismissed }));
  await p.page.locator('[data-pref=auto_brightness]').check();
  await settle(p, async () => (await p.names()).includes('status'), 'status after the switch');
  assert.deepEqual((await p.calls()).filter((c) => c.cmd === 'prefs' || c.cmd === 'status').map((c) => [c.cmd, c.args]),
    [['prefs', { set: { auto_brightness: true } }], ['status', {}]]);

  await p.page.getByRole('button', { name: 'Show again: Bluetooth is off' }).click();
  await settle(p, async () => (await calls(p, 'dismiss')).length === 1, 'undismiss');
  assert.deepEqual(await calls(p, 'dismiss'), [{ category: 'bluetooth', rootCause: 'bluetooth.off', again: true }]);
  await settle(p, async () => (await p.page.getByText('Dismissed problems').count()) === 0, 'dismissed list gone');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('settings: deleting the account asks first, and a failure offers to try again', async () => {
  const account = { email: 'ada@example.org', plan: 'free', used: 1, limit: 50, resets: '2026-04-01' };
  const p = await open('settings', { status: { ...STATUS, account }, delete_account: { error: 'server' } });
  await ready(p);
  await p.page.locator('[data-delete]').click();
  assert.match(await p.page.getByRole('alert').innerText(), /deletes your account/);
  await p.page.getByRole('button', { name: 'Delete for good' }).click();
  await settle(p, async () => (await p.page.getByRole('alert').innerText()) === "The account couldn't be deleted. Try again later.", 'failure');
  assert.equal(await p.page.getByRole('button', { name: 'Try again' }).count(), 1);
  await p.page.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await p.page.evaluate(() => document.activeElement?.hasAttribute('data-delete')), true);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});
