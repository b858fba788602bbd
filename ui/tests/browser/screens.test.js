// Sign-in, the tour, recover files, the phone check, updates and the helper dialog, against the built page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser(
  (s, b) => ([server, browser] = [s, b]),
  async () => {
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  }
);

const seen = { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' };
const open = (script = {}) =>
  openPage(browser, server.origin, { storage: seen, ...script, answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) } });
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const calls = async (p, cmd) => (await p.calls()).filter((c) => c.cmd === cmd).map((c) => c.args);
const answer = (p, cmd, value) => p.page.evaluate(([c, v]) => (window.__answers[c] = v), [cmd, value]);
/** The user comes back from the browser: the sign-in poll does not wait out its two seconds. */
const backFromBrowser = (p) => p.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
const heading = (p) => p.page.locator('#pane-heading').innerText();
const focused = (p) => p.page.evaluate(() => document.activeElement?.textContent?.trim() ?? '');

const SIGN_IN = { flow: 'f1', url: 'https://api.tinkerly.app/auth/device?flow=f1' };
const ACCOUNT = { email: 'ada@example.org', plan: 'free', used: 1, limit: 50, resets: '2026-04-01' };

test('Settings signs in through the browser to done; a second attempt expires', async () => {
  const p = await open({ storage: { ...seen, 'tinkerly.lastPage': 'settings' }, answers: { sign_in: SIGN_IN, sign_in_poll: { status: 'pending' } } });
  await ready(p);
  const panel = p.page.locator('[data-account] [data-signin]');
  await panel.getByRole('button', { name: 'Sign in' }).click();
  await settle(p, async () => (await panel.getAttribute('data-signin')) === 'wait', 'waiting');
  assert.match(await panel.innerText(), /Finish signing in in your browser\./);
  assert.deepEqual(await calls(p, 'sign_in'), [{ lang: 'en' }]);
  assert.deepEqual(await calls(p, 'plugin:opener|open_url'), [{ url: SIGN_IN.url }]);
  assert.equal(await focused(p), 'Cancel');
  await backFromBrowser(p);
  await settle(p, async () => (await calls(p, 'sign_in_poll')).length === 1, 'first poll');
  assert.deepEqual((await calls(p, 'sign_in_poll'))[0], { flow: 'f1' });
  await panel.getByRole('button', { name: 'Open the browser again' }).click();
  assert.equal((await calls(p, 'plugin:opener|open_url')).length, 2);

  await answer(p, 'sign_in_poll', { status: 'done' });
  await answer(p, 'status', { ...STATUS, account: ACCOUNT });
  await backFromBrowser(p);
  await settle(p, async () => (await p.page.locator('[data-account]').innerText()).includes('ada@example.org'), 'signed in');

  await answer(p, 'status', STATUS);
  await p.page.getByRole('button', { name: 'Sign out' }).click();
  await settle(p, async () => (await p.page.locator('[data-account] [data-signin]').count()) === 1, 'signed out');
  await answer(p, 'sign_in_poll', { status: 'expired' });
  await p.page.getByRole('button', { name: 'Sign in' }).click();
  await settle(p, async () => (await calls(p, 'sign_in')).length === 2, 'second sign-in');
  await backFromBrowser(p);
  await settle(p, async () => (await panel.getAttribute('data-signin')) === 'expired', 'expired');
  assert.match(await panel.innerText(), /The sign-in link expired\./);
  assert.equal(await panel.getByRole('button').innerText(), 'Try again');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('"Let Tinkerly do it" without an account: the sign-in dialog, then the assistant goes on', async () => {
  const needsUser = { run_id: '2026-03-01T09:15:00Z-1', category: 'printer', status: 'needs_user', assist: true, needs_user: null,
    summary: 'The printer needs paper.', findings: [], actions: [], steps_for_user: ['Put paper in the tray.'] };
  const p = await open({ answers: { run: needsUser, status: { ...STATUS, assistant: 'sign_in_required' }, sign_in: SIGN_IN, sign_in_poll: { status: 'done' } } });
  await ready(p);
  await p.page.locator('[data-tile=printer]').click();
  await p.page.getByRole('button', { name: 'Let Tinkerly do it' }).click();
  const dialog = p.page.locator('[data-signin-dialog]');
  await settle(p, async () => (await dialog.count()) === 1, 'dialog');
  assert.equal(await dialog.getByRole('heading').innerText(), 'Sign in to use Ask Tinkerly');
  assert.equal(await p.page.evaluate(() => document.querySelector('.app')?.hasAttribute('inert')), true);
  await settle(p, async () => (await focused(p)) === 'Sign in', 'focus on Sign in');
  await p.page.keyboard.press('Tab');
  assert.equal(await focused(p), 'Later');
  await p.page.keyboard.press('Tab');
  assert.equal(await focused(p), 'Sign in', 'Tab stays inside the dialog');
  await p.page.keyboard.press('Escape');
  await settle(p, async () => (await dialog.count()) === 0, 'dialog closed by Escape');
  assert.equal((await calls(p, 'run')).length, 1, 'the action was dropped');

  await p.page.getByRole('button', { name: 'Let Tinkerly do it' }).click();
  await answer(p, 'status', STATUS);
  await answer(p, 'run', { ...needsUser, status: 'fixed', category: 'freeform', summary: 'Done.' });
  await dialog.getByRole('button', { name: 'Sign in' }).click();
  await backFromBrowser(p);
  await settle(p, async () => (await calls(p, 'run')).length === 2, 'assist run');
  assert.equal(await dialog.count(), 0);
  const assist = (await calls(p, 'run'))[1].params;
  assert.equal(assist.assist, true);
  assert.equal(assist.run_id, needsUser.run_id);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('"Let Tinkerly do it" goes on after signing in although the status still asks for a sign-in', async () => {
  const needsUser = { run_id: '2026-03-01T09:15:00Z-1', category: 'printer', status: 'needs_user', assist: true, needs_user: null,
    summary: 'The printer needs paper.', findings: [], actions: [], steps_for_user: ['Put paper in the tray.'] };
  // The service has not caught up with the finished sign-in yet: every status answer still asks for one.
  const p = await open({ answers: { run: needsUser, status: { ...STATUS, assistant: 'sign_in_required' }, sign_in: SIGN_IN, sign_in_poll: { status: 'done' } } });
  await ready(p);
  await p.page.locator('[data-tile=printer]').click();
  await p.page.getByRole('button', { name: 'Let Tinkerly do it' }).click();
  const dialog = p.page.locator('[data-signin-dialog]');
  await answer(p, 'run', { ...needsUser, status: 'fixed', category: 'freeform', summary: 'Done.' });
  await dialog.getByRole('button', { name: 'Sign in' }).click();
  await backFromBrowser(p);
  await settle(p, async () => (await calls(p, 'run')).length === 2, 'assist run');
  const names = await p.names();
  assert.ok(names.lastIndexOf('status') < names.lastIndexOf('run'), 'the status is asked for before the assistant starts');
  const assist = (await calls(p, 'run'))[1].params;
  assert.deepEqual({ assist: assist.assist, run_id: assist.run_id, category: assist.category }, { assist: true, run_id: needsUser.run_id, category: 'freeform' });
  await settle(p, async () => (await p.page.locator('[data-page=chat][aria-current=page]').count()) === 1, 'chat page');
  assert.equal(await dialog.count(), 0, 'the dialog does not open again');
  assert.equal(await p.page.evaluate(() => document.querySelector('.app')?.hasAttribute('inert')), false);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

const stepsSeen = (p) => p.page.locator('[data-tour]').getAttribute('data-tour');
async function walkTour(p, act) {
  const seenSteps = [];
  for (let i = 0; i < 20; i++) {
    await settle(p, async () => (await p.page.locator('[data-tour]').count()) === 1, 'tour');
    const kind = await stepsSeen(p);
    const title = await p.page.locator('#tour-title').innerText();
    seenSteps.push(kind === 'page' ? title : kind);
    const count = await p.page.locator('.count').innerText();
    if (await act(kind, title, count)) return seenSteps;
    await settle(p, async () => (await p.page.locator('[data-tour]').count()) === 0 || (await p.page.locator('#tour-title').innerText()) !== title, 'next step');
  }
  assert.fail('the tour did not end');
}

test('the whole tour with every optional step, in order; tray promotion succeeds', async () => {
  const prefs = { auto_brightness: false, warn_bluetooth: true, share_chats: false };
  const p = await open({
    storage: {},
    answers: { prefs, status: { ...STATUS, assistant: 'sign_in_required' }, tray_promote: true, sign_in: SIGN_IN, sign_in_poll: { status: 'done' } }
  });
  await ready(p);
  const steps = await walkTour(p, async (kind, _title, count) => {
    const dialog = p.page.locator('[role=dialog]');
    if (kind === 'language') {
      assert.equal(count, 'Step 1 of 11');
      assert.equal(await dialog.getByRole('button', { name: 'Skip' }).count(), 1);
      assert.equal(await dialog.getByRole('button', { name: 'Back' }).count(), 0);
      assert.equal(await dialog.getByRole('button', { name: 'English' }).getAttribute('aria-pressed'), 'true');
      await dialog.getByRole('button', { name: 'Italiano' }).click();
      await settle(p, async () => (await calls(p, 'set_locale')).some((a) => a.locale === 'it'), 'Italian');
      assert.equal(await dialog.locator('[data-next]').innerText(), 'Avanti');
      await dialog.getByRole('button', { name: 'English' }).click();
      await settle(p, async () => (await dialog.locator('[data-next]').innerText()) === 'Next', 'English again');
    }
    if (kind === 'account') {
      assert.equal(await dialog.locator('[data-next]').count(), 0, 'no Next on the account step');
      await dialog.getByRole('button', { name: 'Sign in' }).click();
      await answer(p, 'status', STATUS);
      await backFromBrowser(p);
      return false;
    }
    if (kind === 'share') {
      await answer(p, 'prefs', { ...prefs, share_chats: true });
      await dialog.locator('[data-share]').check();
      await settle(p, async () => (await calls(p, 'prefs')).some((a) => a.set?.share_chats === true), 'share set');
    }
    if (kind === 'brightness') {
      await dialog.getByRole('button', { name: 'Yes' }).click();
      return false;
    }
    if (kind === 'bluetooth') {
      await dialog.getByRole('button', { name: 'No', exact: true }).click();
      return false;
    }
    if (kind === 'tray') {
      assert.equal(await dialog.getByRole('button', { name: 'Skip' }).count(), 0, 'no Skip on the last step');
      await settle(p, async () => (await focused(p)) === 'Yes, show it', 'tray primary focused');
      await dialog.getByRole('button', { name: 'Yes, show it' }).click();
      await settle(p, async () => (await dialog.innerText()).includes('Done. Tinkerly is now next to the clock.'), 'promoted');
      await settle(p, async () => (await focused(p)) === 'Start using Tinkerly', 'finish focused');
      await dialog.getByRole('button', { name: 'Start using Tinkerly' }).click();
      return true;
    }
    await dialog.locator('[data-next]').click();
    return false;
  });
  assert.deepEqual(steps, [
    'language', 'account', 'Hello, this is Tinkerly', 'Pick a problem', 'Or just ask', 'Check the Wi-Fi speed',
    'Everything can be undone', 'share', 'brightness', 'bluetooth', 'tray'
  ]);
  const sets = (await calls(p, 'prefs')).filter((a) => a.set).map((a) => a.set);
  assert.deepEqual(sets, [{ share_chats: true }, { auto_brightness: true }, { warn_bluetooth: false }]);
  assert.equal(await p.page.evaluate(() => localStorage.getItem('tinkerly.tourSeen')), '1');
  await settle(p, async () => (await p.page.locator('[aria-current=page]').getAttribute('data-page')) === 'chat', 'chat page');
  await settle(p, () => p.page.evaluate(() => document.activeElement?.id === 'pane-heading'), 'heading focused');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the tour without the optional steps; a failed promotion shows the manual way; Escape closes it again', async () => {
  const p = await open({
    storage: {},
    answers: { prefs: { auto_brightness: true }, status: { ...STATUS, categories: ['audio', 'printer'] }, tray_promote: false }
  });
  await ready(p);
  const steps = await walkTour(p, async (kind) => {
    const dialog = p.page.locator('[role=dialog]');
    if (kind === 'page') {
      // Tab goes round the dialog's own buttons only.
      for (let i = 0; i < 4; i++) await p.page.keyboard.press('Tab');
      assert.equal(await p.page.evaluate(() => !!document.activeElement?.closest('[role=dialog]')), true);
    }
    if (kind === 'brightness') {
      await dialog.getByRole('button', { name: 'No, leave it', exact: true }).click();
      return false;
    }
    if (kind === 'tray') {
      await dialog.getByRole('button', { name: 'Yes, show it' }).click();
      await settle(p, async () => (await dialog.innerText()).includes("That didn't work. You can do it yourself:"), 'failed');
      assert.equal(await dialog.getByRole('img', { name: 'The Tinkerly icon next to the clock' }).count(), 1);
      assert.match(await dialog.innerText(), /next to the clock and drag the Tinkerly icon onto the taskbar/);
      await dialog.getByRole('button', { name: 'Start using Tinkerly' }).click();
      return true;
    }
    await dialog.locator('[data-next]').click();
    return false;
  });
  assert.deepEqual(steps, ['language', 'Hello, this is Tinkerly', 'Pick a problem', 'Or just ask', 'Everything can be undone', 'brightness', 'tray']);
  assert.match(await p.page.evaluate(() => document.body.innerText), /.*/);
  await p.page.locator('[data-page=settings]').click();
  await p.page.getByRole('button', { name: /introduction again|tour again/i }).click();
  await settle(p, async () => (await stepsSeen(p)) === 'language', 'tour again');
  await p.page.keyboard.press('Escape');
  await settle(p, async () => (await p.page.locator('[data-tour]').count()) === 0, 'closed');
  assert.equal(await p.page.locator('[aria-current=page]').getAttribute('data-page'), 'settings', 'a tour from Settings keeps the page');
  assert.deepEqual(await calls(p, 'tray_decline'), []);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

const ITEM = { id: 'i1', name: 'budget.xlsx', from: 'C:\\Users\\ada\\Documents', source: 'recycle_bin', when: '2026-03-01T09:15:00Z', kind: 'file', size: 1536 };

test('recover: search, preview, restore with progress, show in folder and undo', async () => {
  const p = await open({
    answers: {
      recover_points: { points: [{ source: 'restore_point', when: '2026-02-20T08:00:00Z' }, { source: 'file_history' }] },
      recover_search: { results: [ITEM], truncated: false, disk: 'ssd', drive: 'C:', file_history: 'on' },
      recover_preview: { kind: 'text', text: 'Rent <b>900</b>' },
      recover_restore: { __hold: true },
      rollback: { status: 'undone' }
    }
  });
  await ready(p);
  await p.page.locator('[data-tile=recover]').click();
  assert.equal(await heading(p), 'Find a lost file');
  await settle(p, async () => (await p.page.locator('.points li').count()) === 2, 'earlier copies');
  assert.match(await p.page.locator('.points').innerText(), /Restore point · 20 Feb[\s\S]*File History copy/);
  const query = p.page.locator('[data-query]');
  assert.equal(await query.getAttribute('maxlength'), '100');
  assert.equal(await query.getAttribute('spellcheck'), 'false');
  await p.page.locator('[data-folder=documents]').click();
  await settle(p, async () => (await calls(p, 'recover_points')).length === 2, 'points again');
  assert.deepEqual(await calls(p, 'recover_points'), [{}, { folder: 'documents' }]);
  assert.deepEqual(await calls(p, 'recover_search'), [], 'a folder chip does not search');
  await query.fill('budget');
  await query.press('Enter');
  await settle(p, async () => (await p.page.locator('[data-item=i1]').count()) === 1, 'result');
  assert.deepEqual(await calls(p, 'recover_search'), [{ query: 'budget', folder: 'documents' }]);
  assert.equal(await p.page.evaluate(() => document.activeElement?.hasAttribute('data-output')), true);
  const item = p.page.locator('[data-item=i1]');
  assert.match(await item.innerText(), /budget\.xlsx[\s\S]*C:\\Users\\ada\\Documents[\s\S]*Recycle Bin · deleted 1 Mar, \d\d:\d\d · 2 KB/);
  assert.match(await p.page.locator('[data-output]').innerText(), /1 match/);
  await item.getByRole('button', { name: 'Preview' }).click();
  await settle(p, async () => (await item.locator('pre').count()) === 1, 'text preview');
  assert.equal(await item.locator('pre').innerText(), 'Rent <b>900</b>');
  await item.getByRole('button', { name: 'Restore budget.xlsx' }).click();
  await p.page.evaluate(() => window.__held[0].args.onProgress.onmessage({ step: 'Copying budget.xlsx' }));
  await settle(p, async () => (await item.innerText()).includes('Copying budget.xlsx'), 'progress');
  await p.page.evaluate(() => window.__held[0].resolve({ path: 'C:\\Users\\ada\\Desktop\\Recovered\\budget.xlsx', run_id: 'r-9' }));
  await settle(p, async () => (await item.innerText()).includes('Copied to Desktop › Recovered'), 'restored');
  assert.deepEqual(await calls(p, 'plugin:opener|reveal_item_in_dir'), [{ path: 'C:\\Users\\ada\\Desktop\\Recovered\\budget.xlsx' }]);
  assert.equal(await focused(p), 'Show in folder');
  await item.getByRole('button', { name: 'Show in folder' }).click();
  assert.equal((await calls(p, 'plugin:opener|reveal_item_in_dir')).length, 2);
  await item.getByRole('button', { name: 'Undo' }).click();
  await settle(p, async () => (await item.getByRole('button', { name: 'Restore budget.xlsx' }).count()) === 1, 'undone');
  assert.deepEqual(await calls(p, 'rollback'), [{ runId: 'r-9', language: null }]);
  await p.page.getByRole('button', { name: 'Back' }).click();
  assert.equal(await heading(p), 'What do you need help with?');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('recover: a stopped search is dropped, a stopped restore removes its copy, a PDF preview is a PDF blob', async () => {
  const p = await open({
    answers: {
      recover_points: { points: [] },
      recover_search: { __hold: true },
      recover_preview: { kind: 'pdf', mime: 'text/html', data: 'JVBERi0xLjQK' }
    }
  });
  await ready(p);
  await p.page.locator('[data-tile=recover]').click();
  await p.page.locator('[data-query]').fill('plan');
  await p.page.getByRole('button', { name: 'Search' }).click();
  await settle(p, async () => (await p.page.locator('[data-output=searching]').count()) === 1, 'searching');
  assert.match(await p.page.locator('[data-output]').innerText(), /Searching…/);
  await p.page.locator('[data-stop]').click();
  assert.equal(await p.page.evaluate(() => document.activeElement?.hasAttribute('data-query')), true);
  assert.ok((await p.names()).includes('cancel'));
  await p.page.evaluate((item) => window.__held[0].resolve({ results: [item] }), ITEM);
  await p.page.waitForTimeout(50);
  assert.equal(await p.page.locator('[data-item]').count(), 0, 'the stopped answer is dropped');

  await answer(p, 'recover_search', { results: [ITEM], disk: 'hdd', drive: 'C:' });
  await answer(p, 'recover_restore', { __hold: true });
  await p.page.getByRole('button', { name: 'Search' }).click();
  const item = p.page.locator('[data-item=i1]');
  await settle(p, async () => (await item.count()) === 1, 'result');
  await p.page.evaluate(() => {
    const make = URL.createObjectURL.bind(URL);
    window.__blobTypes = [];
    URL.createObjectURL = (blob) => (window.__blobTypes.push(blob.type), make(blob));
  });
  await item.getByRole('button', { name: 'Preview' }).click();
  await settle(p, async () => (await item.locator('iframe').count()) === 1, 'pdf frame');
  assert.deepEqual(await p.page.evaluate(() => window.__blobTypes), ['application/pdf']);
  assert.match(await item.locator('iframe').getAttribute('src'), /^blob:.*#toolbar=0&navpanes=0/);
  await item.getByRole('button', { name: 'Restore budget.xlsx' }).click();
  const stop = item.getByRole('button', { name: 'Stop' });
  await stop.click();
  assert.equal(await stop.isDisabled(), true);
  await p.page.evaluate(() => window.__held.at(-1).reject('cancelled'));
  await settle(p, async () => (await item.innerText()).includes('Stopped. The partial copy was removed.'), 'stopped copy');
  // The browser's own PDF viewer loads its parts from the browser; the page itself asks for nothing foreign.
  assert.deepEqual((await p.clean()).filter((x) => !/^foreign request: chrome(-extension)?:\/\//.test(x)), []);
  await p.page.close();
});

test('recover: nothing found on an SSD, and on a disk with safe command lines to copy', async () => {
  const none = { results: [], truncated: false, drive: 'D:', file_history: 'off', onedrive: true, onedrive_business: true, google_drive: false, dropbox: true };
  const p = await open({ answers: { recover_points: { points: [] }, recover_search: { ...none, disk: 'ssd' }, open_file_history: null } });
  await ready(p);
  await p.page.locator('[data-tile=recover]').click();
  const query = p.page.locator('[data-query]');
  await query.fill('my "plan"; calc');
  await query.press('Enter');
  const out = p.page.locator('[data-output]');
  await settle(p, async () => (await out.getAttribute('data-output')) === 'none', 'nothing found');
  assert.match(await out.innerText(), /^Tinkerly found no copy of that file/);
  assert.match(await out.innerText(), /This computer has an SSD/);
  assert.equal(await out.locator('[data-command]').count(), 0);
  const blocks = await out.locator('[data-block]').evaluateAll((els) => els.map((e) => e.getAttribute('data-block')));
  assert.deepEqual(blocks, ['ssd', 'onedrive', 'dropbox', 'file-history']);
  assert.match(await out.locator('[data-block=onedrive]').innerText(), /93 days[\s\S]*Second-stage recycle bin/);
  await out.getByRole('button', { name: 'Open Dropbox' }).click();
  assert.deepEqual(await calls(p, 'plugin:opener|open_url'), [{ url: 'https://www.dropbox.com/deleted_files' }]);
  await out.getByRole('button', { name: 'Open File History' }).click();
  assert.match(await out.innerText(), /File History keeps copies of your files/);
  await out.getByRole('button', { name: 'Yes, go ahead' }).click();
  await settle(p, async () => (await calls(p, 'open_file_history')).length === 1, 'File History opened');

  await answer(p, 'recover_search', { ...none, disk: 'hdd', onedrive: false, dropbox: false, file_history: 'on' });
  await p.page.getByRole('button', { name: 'Search' }).click();
  await settle(p, async () => (await out.locator('[data-command]').count()) === 2, 'commands');
  assert.match(await out.innerText(), /^No copy found, but the file may still be on the disk/);
  assert.match(await out.innerText(), /Try these steps[\s\S]*never to D:\./);
  const lines = await out.locator('[data-command]').allInnerTexts();
  assert.deepEqual(lines, ['winfr D: E: /regular /n "*my plan* calc*"', 'winfr D: E: /extensive /n "*my plan* calc*"']);
  const copy = out.getByRole('button', { name: 'Copy' }).first();
  await copy.click();
  await settle(p, async () => (await out.getByRole('button', { name: 'Copied' }).count()) === 1, 'copied');
  assert.equal(await p.page.evaluate(() => navigator.clipboard.readText()), lines[0]);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the phone check from a phone link to done, polling every three seconds', async () => {
  const p = await open({ answers: { phone_check: { phone: 'none', summary: 'No phone yet' }, link_report: {} } });
  await ready(p);
  await p.page.clock.install();
  await p.emit('service-event', { event: 'phone_link', id: 'L1', platform: 'android', model: 'Pixel 8' });
  await settle(p, async () => (await heading(p)) === 'Checking the phone', 'phone screen');
  assert.match(await p.page.locator('[data-phone-check]').innerText(), /Connect the phone to this computer with its cable\.[\s\S]*File transfer/);
  await settle(p, async () => (await calls(p, 'phone_check')).length === 1, 'first check');
  await answer(p, 'phone_check', { phone: 'seen', summary: 'Unlock the phone to go on.' });
  await p.page.clock.runFor(3000);
  await settle(p, async () => (await p.page.locator('[data-phone-check]').innerText()).includes('Unlock the phone to go on.'), 'seen');
  await answer(p, 'phone_check', {
    phone: 'read', summary: 'The phone is in good shape.', findings: [{ ok: true, summary: 'Battery health 91%' }, { ok: false, summary: 'Storage 95% full' }],
    steps_for_user: ['Delete old videos.']
  });
  await p.page.clock.runFor(3000);
  await settle(p, async () => (await p.page.locator('[data-phone-check=result]').count()) === 1, 'result');
  const text = await p.page.locator('[data-phone-check]').innerText();
  assert.match(text, /The phone is in good shape\.[\s\S]*Storage 95% full[\s\S]*Battery health 91%[\s\S]*Delete old videos\./);
  const reports = (await calls(p, 'link_report')).map((a) => a.report);
  assert.deepEqual(reports.map((r) => r.state), ['opened', 'phone_seen', 'checking', 'done']);
  assert.deepEqual(reports[3], { id: 'L1', state: 'done', summary: 'The phone is in good shape.', findings: ['Storage 95% full', 'Battery health 91%'] });
  await p.page.getByRole('button', { name: 'Done' }).click();
  assert.equal(await heading(p), 'What do you need help with?');
  assert.equal((await calls(p, 'link_report')).length, 4, 'nothing after the final report');

  await p.page.locator('[data-tile=phone]').click();
  assert.equal(await heading(p), 'Check a phone');
  await p.emit('service-event', { event: 'phone_link', id: 'L2', platform: 'ios' });
  await settle(p, async () => (await heading(p)) === 'Checking the iPhone', 'iPhone link');
  assert.match(await p.page.locator('[data-phone-check]').innerText(), /An iPhone can only be checked from a Mac\./);
  const last = (await calls(p, 'link_report')).at(-1).report;
  assert.deepEqual(last, { id: 'L2', state: 'failed', summary: 'An iPhone can only be checked from a Mac.' });
  await p.page.getByRole('button', { name: 'Done' }).click();
  assert.equal((await calls(p, 'link_report')).length, 5);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the update banner, dismissed for that version across a reload; a failed update with nothing to install', async () => {
  const versions = { windows: { version: '0.9.1', url: 'https://tinkerly.app/download/0.9.1' } };
  const p = await open({ answers: { version_info: versions }, failures: { update_now: 'no_update' } });
  await ready(p);
  const banner = p.page.locator('[data-update-banner]');
  await settle(p, async () => (await banner.count()) === 1, 'banner');
  assert.match(await banner.innerText(), /Update available/);
  await banner.getByRole('button', { name: 'Update now' }).click();
  await settle(p, async () => (await banner.innerText()).includes("The update didn't work."), 'failed');
  assert.deepEqual((await p.names()).filter((n) => n === 'helper_needed').length, 2, 'the helper was asked again');
  await banner.getByRole('button', { name: 'Dismiss' }).click();
  assert.equal(await banner.count(), 0);
  assert.equal(await p.page.evaluate(() => localStorage.getItem('tinkerly.updateDismissed')), '0.9.1');
  await p.page.reload();
  await ready(p);
  await p.page.waitForTimeout(100);
  assert.equal(await banner.count(), 0, 'still dismissed after a reload');
  await p.page.close();

  const later = await open({ storage: { ...seen, 'tinkerly.updateDismissed': '0.9.1' }, answers: { version_info: { windows: { version: '0.9.2' } } } });
  await ready(later);
  await settle(later, async () => (await later.page.locator('[data-update-banner]').count()) === 1, 'a later version shows again');
  assert.deepEqual(await later.clean(), []);
  await later.page.close();
});

test('the update-required screen replaces the tour; after a failure Download opens the download page', async () => {
  const versions = { windows: { version: '1.0.0', min: '1.0.0', url: 'https://tinkerly.app.evil.example/setup.exe' } };
  const p = await open({ storage: {}, answers: { version_info: versions }, failures: { update_now: 'network down' } });
  await ready(p);
  const screen = p.page.locator('[data-update-required]');
  await settle(p, async () => (await screen.count()) === 1, 'required screen');
  assert.equal(await p.page.locator('[data-tour]').count(), 0, 'no tour over it');
  assert.equal(await p.page.evaluate(() => document.querySelector('.app')?.hasAttribute('inert')), true);
  assert.equal(await screen.getByRole('heading').innerText(), 'Update required');
  await screen.getByRole('button', { name: 'Update now' }).click();
  await settle(p, async () => (await screen.innerText()).includes("The update didn't work."), 'failed');
  await screen.getByRole('button', { name: 'Download' }).click();
  assert.deepEqual(await calls(p, 'plugin:opener|open_url'), [{ url: 'https://tinkerly.app/download' }]);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();

  const later = await open({ answers: { version_info: versions, status: { ...STATUS, assistant: 'update_required' } } });
  await ready(later);
  await settle(later, async () => (await later.page.locator('[data-update-required]').count()) === 1, 'required by the service');
  await later.page.keyboard.press('2');
  assert.deepEqual(await calls(later, 'run'), [], 'keys do not reach the page behind it');
  await later.page.close();
});

test('the helper dialog: offered at start, keys kept, set-up errors, the uninstall request', async () => {
  const p = await open({ answers: { helper_needed: 'missing', run: { __hold: true } }, failures: { helper_install: 'cancelled' } });
  await ready(p);
  const dialog = p.page.locator('[data-helper-dialog]');
  await settle(p, async () => (await dialog.count()) === 1, 'dialog');
  assert.equal(await dialog.getAttribute('role'), 'alertdialog');
  assert.match(await dialog.innerText(), /Set up Tinkerly[\s\S]*Tinkerly needs to set up its helper\./);
  await settle(p, async () => (await focused(p)) === 'Set up', 'primary focused');
  assert.deepEqual(await calls(p, 'helper_menu'), [{ label: 'Uninstall Tinkerly…' }]);
  await p.page.locator('#pane-heading').focus();
  await p.page.keyboard.press('2');
  assert.equal(await focused(p), 'Set up', 'a key from outside goes to the dialog');
  assert.deepEqual(await calls(p, 'run'), [], 'and starts nothing behind it');
  await p.page.keyboard.press('Tab');
  assert.equal(await focused(p), 'Not now');
  await p.page.keyboard.press('Tab');
  assert.equal(await focused(p), 'Set up');

  await dialog.getByRole('button', { name: 'Set up' }).click();
  await settle(p, async () => (await calls(p, 'helper_install')).length === 1, 'install');
  assert.deepEqual(await calls(p, 'helper_install'), [{ prompt: 'Tinkerly needs to set up its helper.' }]);
  assert.equal(await dialog.locator('[role=alert]').count(), 0, 'a dismissed password prompt needs no words');
  await p.page.keyboard.press('Escape');
  await settle(p, async () => (await dialog.count()) === 0, 'closed');

  await p.emit('uninstall-request', null);
  await settle(p, async () => (await dialog.count()) === 1, 'uninstall dialog');
  assert.match(await dialog.innerText(), /Uninstall Tinkerly\?/);
  await answer(p, 'helper_uninstall', null);
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await dialog.count(), 0);

  await p.page.locator('[data-page=settings]').click();
  await p.page.locator('#lang').selectOption('de');
  await settle(p, async () => (await calls(p, 'helper_menu')).length === 2, 'menu label again');
  assert.deepEqual((await calls(p, 'helper_menu'))[1], { label: 'Tinkerly deinstallieren…' });
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a helper set-up that fails shows its error; one that works closes and refreshes', async () => {
  const p = await open({ answers: { helper_needed: 'outdated' }, failures: { helper_install: 'access denied' } });
  await ready(p);
  const dialog = p.page.locator('[data-helper-dialog]');
  await settle(p, async () => (await dialog.count()) === 1, 'dialog');
  assert.match(await dialog.innerText(), /Tinkerly needs to update its helper\./);
  await dialog.getByRole('button', { name: 'Set up' }).click();
  await settle(p, async () => (await dialog.locator('[role=alert]').count()) === 1, 'error');
  assert.equal(await dialog.locator('[role=alert]').innerText(), "The helper couldn't be set up: access denied");
  await p.page.evaluate(() => {
    delete window.__failures.helper_install;
    window.__answers.helper_needed = null;
    window.__calls.length = 0;
  });
  await dialog.getByRole('button', { name: 'Set up' }).click();
  await settle(p, async () => (await dialog.count()) === 0, 'closed after set-up');
  await settle(p, async () => (await p.names()).includes('status'), 'status refreshed');
  assert.deepEqual((await p.names()).slice(0, 2), ['helper_install', 'helper_needed']);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('a tour opened before the preferences arrive gains their steps; "No, thanks" shows the manual way', async () => {
  const p = await open({ storage: {}, answers: { prefs: { __hold: true } } });
  await settle(p, async () => (await p.page.locator('[data-tour]').count()) === 1, 'tour');
  assert.equal(await p.page.locator('.count').innerText(), 'Step 1 of 7');
  await settle(p, async () => (await p.page.evaluate(() => window.__held?.length ?? 0)) > 0, 'prefs asked');
  await p.page.evaluate(() => {
    window.__answers.prefs = { auto_brightness: false, warn_bluetooth: false };
    window.__held.forEach((h) => h.resolve(window.__answers.prefs));
  });
  await settle(p, async () => (await p.page.locator('.count').innerText()) === 'Step 1 of 9', 'preference steps added');
  for (let i = 0; i < 6; i++) await p.page.locator('[data-next]').click();
  await p.page.getByRole('button', { name: 'Yes' }).click();
  await settle(p, async () => (await p.page.locator('[data-tour]').getAttribute('data-tour')) === 'bluetooth', 'bluetooth step');
  await p.page.getByRole('button', { name: 'No', exact: true }).click();
  await settle(p, async () => (await p.page.locator('[data-tour]').getAttribute('data-tour')) === 'tray', 'tray step');
  await p.page.getByRole('button', { name: 'No, thanks' }).click();
  const dialog = p.page.locator('[role=dialog]');
  assert.match(await dialog.innerText(), /next to the clock and drag the Tinkerly icon onto the taskbar/);
  assert.doesNotMatch(await dialog.innerText(), /That didn't work/);
  assert.deepEqual(await calls(p, 'tray_decline'), [{}]);
  await dialog.getByRole('button', { name: 'Start using Tinkerly' }).click();
  await settle(p, async () => (await p.page.locator('[data-tour]').count()) === 0, 'closed');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});
