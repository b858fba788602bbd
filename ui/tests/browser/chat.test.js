import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serverAndBrowser, screenshotFolder, launch, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

const OUT = screenshotFolder();
let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const open = (script = {}, on = browser) =>
  openPage(on, server.origin, {
    ...script,
    storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'chat', ...(script.storage ?? {}) },
    answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) }
  });
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const calls = async (p, cmd) => (await p.calls()).filter((c) => c.cmd === cmd).map((c) => c.args);
const runs = async (p) => (await calls(p, 'run')).map((a) => a.params);
const answer = (p, i, value) => p.page.evaluate(([i, v]) => window.__held[i].resolve(v), [i, value]);
const progress = (p, i, msg) => p.page.evaluate(([i, m]) => window.__held[i].args.onProgress.onmessage(m), [i, msg]);
const heldCount = (p) => p.page.evaluate(() => (window.__held ?? []).length);
const type = async (p, text) => {
  await p.page.locator('#chat-field').fill(text);
  await p.page.locator('#chat-field').press('Enter');
};
const turnTexts = async (p) => (await p.page.locator('[data-turn]').allTextContents()).map((x) => x.trim());
const printerSteps = {
  run_id: '2026-03-01T09:15:00Z-1', category: 'printer', status: 'needs_user', needs_user: null, summary: 'The printer is paused in its queue.',
  steps_for_user: ['Open {ui:settings} Settings › Bluetooth & devices › Printers.', 'Pick your printer and click Resume.'],
  findings: [{ id: 'p.q', ok: false, summary: 'Printer queue is paused' }], actions: []
};

test('a typed question streams its progress, then the answer with its chips; "Done, it works now" tells the service', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await ready(p);
  assert.equal(await p.page.locator('#pane-heading').innerText(), 'Ask Tinkerly');
  await type(p, '  my printer prints nothing  ');
  await settle(p, async () => (await heldCount(p)) === 1, 'run call');
  const [params] = await runs(p);
  assert.equal(params.category, 'freeform');
  assert.equal(params.text, 'my printer prints nothing');
  assert.match(params.conversation_id, /^[0-9a-f-]{36}$/);
  assert.equal(await p.page.locator('#chat-field').inputValue(), '');
  await progress(p, 0, { step: 'Reading the printer queue' });
  await progress(p, 0, { step: 'Checking the driver' });
  await settle(p, async () => (await p.page.locator('[data-run-turn=active] li[data-state=wait]').count()) === 1, 'progress rows');
  assert.match(await p.page.locator('[data-run-turn=active]').innerText(), /Tinkerly is looking into it…[\s\S]*Reading the printer queue[\s\S]*Checking the driver/);
  assert.equal(await p.page.locator('[data-run-turn=active] h3').innerText(), 'What Tinkerly is doing');
  await answer(p, 0, printerSteps);
  await progress(p, 0, { step: 'late progress' });
  await settle(p, async () => (await p.page.locator('[data-run-turn=answered]').count()) === 1, 'answer');
  const turn = p.page.locator('[data-run-turn=answered]');
  assert.match(await turn.innerText(), /The printer is paused in its queue\.\s+Try these steps\s+1\s+Open Settings › Bluetooth/);
  assert.doesNotMatch(await turn.innerText(), /late progress/);
  assert.deepEqual(await turn.locator('[data-chip]').allInnerTexts(),
    ['Done, it works now', "That didn't help", "I can't find the option", 'Check again', 'Save report']);
  assert.equal(await p.page.locator('#chat-field').getAttribute('placeholder'), 'Still not solved?');
  await turn.getByRole('button', { name: 'Done, it works now' }).click();
  await settle(p, async () => (await calls(p, 'chat_event')).length === 1, 'chat_event');
  assert.deepEqual(await calls(p, 'chat_event'), [{ conversationId: params.conversation_id, action: 'done', label: null }]);
  assert.deepEqual((await turnTexts(p)).slice(-2), ['You: It works now', "Glad it's working again!"]);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('texts from the service stay text: markup in a summary is shown, never run', async () => {
  const evil = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
  const p = await open({ answers: { run: { status: 'healthy', summary: evil, findings: [{ id: 'a', ok: true, summary: evil }] } } });
  await ready(p);
  await type(p, 'hello <i>there</i>');
  await settle(p, async () => (await p.page.locator('[data-run-turn=answered]').count()) === 1, 'answer');
  assert.ok((await p.page.locator('[data-run-turn=answered]').innerText()).includes(evil));
  assert.deepEqual(await p.page.locator('[data-run-turn=answered] h3').allInnerTexts(), ['What was checked'], 'a finished run\'s checks read as done');
  assert.equal(await p.page.locator('[data-run-turn=answered] ol, [data-run-turn=answered] ul').first().getAttribute('aria-label'), 'What was checked');
  assert.ok((await turnTexts(p)).includes('You: hello <i>there</i>'));
  assert.equal(await p.page.locator('.log img, .log b, .log i').count(), 0);
  assert.equal(await p.page.evaluate(() => window.__pwned), undefined);
  await p.page.close();
});

test('a password question: the field hides it, no microphone, never queued, "(hidden)" in the chat', async () => {
  const ask = { status: 'needs_user', run_id: 'r1', category: 'internet', summary: 'The Wi-Fi needs its password.',
    needs_user: { kind: 'wifi_password', prompt: 'Type the Wi-Fi password' }, findings: [], actions: [] };
  const p = await open({ answers: { run: ask, stt_available: true } });
  await ready(p);
  await type(p, 'no wifi');
  const field = p.page.getByLabel('Type the Wi-Fi password');
  await settle(p, async () => (await field.count()) === 1, 'question field');
  assert.equal(await field.getAttribute('type'), 'password');
  assert.equal(await field.getAttribute('placeholder'), 'Type your answer…');
  assert.equal(await p.page.locator('[data-mic]').count(), 0);
  // A fix-page run from the tray keeps the run slot busy while the user types the password.
  await p.page.evaluate(() => (window.__answers.run = { __hold: true }));
  await p.emit('tray-fix', 'audio');
  await settle(p, async () => (await heldCount(p)) === 1, 'tray run');
  await p.page.locator('[data-page=chat]').click();
  await field.fill('  pass word  ');  // blanks belong to a secret
  await field.press('Enter');
  assert.equal(await p.page.locator('[data-send]').isDisabled(), true);
  assert.equal(await p.page.locator('[data-queued]').count(), 0);
  await answer(p, 0, { status: 'healthy', summary: 'Sound fine', findings: [], actions: [] });
  await p.page.evaluate(() => (window.__answers.run = { status: 'fixed', run_id: 'r2', summary: 'Connected again.', findings: [], actions: [] }));
  await p.page.locator('[data-send]').click();
  await settle(p, async () => (await runs(p)).length === 3, 'answer run');
  assert.deepEqual((await runs(p))[2].answer, { wifi_password: '  pass word  ' }, 'sent exactly as typed');
  assert.ok((await turnTexts(p)).includes('You: (hidden)'));
  assert.doesNotMatch(await p.page.evaluate(() => document.body.innerText + document.documentElement.outerHTML), /pass word/);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('messages typed while a run is busy are queued, can be dropped, and leave when the run ends', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await ready(p);
  await type(p, 'first');
  await settle(p, async () => (await heldCount(p)) === 1, 'first run');
  await type(p, 'second');
  await type(p, 'third');
  assert.deepEqual(await p.page.locator('[data-queued]').allInnerTexts(), ['Queued\nsecond', 'Queued\nthird']);
  assert.equal(await p.page.locator('[data-new-chat]').isDisabled(), true);
  await p.page.getByRole('button', { name: "Don't send: third" }).click();
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'chat-field');
  await answer(p, 0, { status: 'healthy', run_id: 'r1', summary: 'One', findings: [], actions: [] });
  await settle(p, async () => (await heldCount(p)) === 2, 'queued message sent');
  const [first, second] = await runs(p);
  assert.deepEqual(second, { category: 'freeform', text: 'second', conversation_id: first.conversation_id });
  assert.equal(await p.page.locator('[data-queued]').count(), 0);
  await answer(p, 1, { status: 'healthy', run_id: 'r2', summary: 'Two', findings: [], actions: [] });
  await p.page.waitForTimeout(50);
  assert.equal((await runs(p)).length, 2, 'the dropped message is never sent');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('"New chat" forgets the conversation, empties the page and puts the focus in the field', async () => {
  const p = await open({ answers: { run: { status: 'healthy', summary: 'Fine', findings: [], actions: [] } } });
  await ready(p);
  await type(p, 'hello');
  await settle(p, async () => (await p.page.locator('[data-run-turn=answered]').count()) === 1, 'answer');
  await p.page.locator('[data-new-chat]').click();
  await settle(p, async () => (await p.names()).includes('forget_chats'), 'forget_chats');
  assert.equal(await p.page.locator('[data-turn=user]').count(), 0);
  assert.equal(await p.page.locator('[data-new-chat]').count(), 0);
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'chat-field');
  await type(p, 'again');
  await settle(p, async () => (await runs(p)).length === 2, 'second run');
  const [a, b] = await runs(p);
  assert.notEqual(a.conversation_id, b.conversation_id);
  await p.page.close();
});

test('voice: set-up progress, recording with its tick, the transcript appended; leaving stops it', async (t) => {
  // The clock belongs to the browser context: this test pauses it in a context of its own.
  const own = await launch();
  t.after(() => own.close());
  const p = await open({ clock: new Date('2026-03-01T09:00:00Z'), answers: { stt_available: true, stt_model: { __hold: true }, stt_start: null, stt_stop: { text: 'the printer is offline', lang: 'en' } } }, own);
  await ready(p);
  const mic = p.page.locator('[data-mic]');
  const line = p.page.locator('[data-voice-line]');
  await settle(p, async () => (await mic.count()) === 1, 'microphone button');
  assert.equal(await mic.innerText(), 'Speak');
  await p.page.locator('#chat-field').fill('  my ');
  await mic.click();
  await settle(p, async () => (await heldCount(p)) === 1, 'stt_model');
  await progress(p, 0, { done: 512, total: 1024 });
  await settle(p, async () => (await line.count()) === 1 && (await line.innerText()) === 'Setting up voice input 50%', 'set-up line');
  assert.equal(await mic.getAttribute('aria-disabled'), 'true');
  await mic.dispatchEvent('click');
  await p.page.clock.pauseAt(new Date('2026-03-01T09:01:00Z'));
  await answer(p, 0, null);
  await settle(p, async () => (await mic.getAttribute('data-mic')) === 'rec', 'recording');
  await p.page.clock.runFor(3000);
  assert.equal(await line.innerText(), 'Listening… 0:03');
  assert.equal(await mic.innerText(), 'Stop listening');
  await mic.click();
  await settle(p, async () => (await p.page.locator('#chat-field').inputValue()) === 'my the printer is offline', 'transcript');
  assert.deepEqual(await calls(p, 'stt_stop'), [{ lang: 'en' }]);
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'chat-field');
  assert.deepEqual((await p.names()).filter((n) => n.startsWith('stt_')), ['stt_available', 'stt_model', 'stt_start', 'stt_stop']);

  await p.page.evaluate(() => (window.__answers.stt_model = null));
  await mic.click();
  await settle(p, async () => (await mic.getAttribute('data-mic')) === 'rec', 'recording again');
  await p.page.locator('[data-page=fix]').click();
  await settle(p, async () => (await calls(p, 'stt_stop')).length === 2, 'stop on leaving');
  assert.deepEqual((await calls(p, 'stt_stop'))[1], { lang: '' });
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('voice errors: a denied microphone and nothing heard show their texts', async () => {
  const p = await open({ answers: { stt_available: true, stt_model: null }, failures: { stt_start: 'mic_denied' } });
  await ready(p);
  const mic = p.page.locator('[data-mic]');
  await settle(p, async () => (await mic.count()) === 1, 'microphone button');
  await mic.click();
  const line = p.page.locator('[data-voice-line]');
  await settle(p, async () => (await line.count()) === 1 && /privacy/.test(await line.innerText()), 'error line');
  assert.equal(await line.innerText(), "Tinkerly can't hear the microphone. Allow it in your privacy settings");
  await p.page.close();
});

test('Tell Tinkerly on the fix page continues in the chat: the earlier result, the message, the answer', async () => {
  const healthy = { run_id: '2026-03-01T09:15:00Z-a', category: 'audio', status: 'healthy', summary: 'Sound works.',
    tips: ['Check the volume.'], findings: [{ id: 'a', ok: true, summary: 'Speaker found' }], actions: [] };
  const p = await open({ storage: { 'tinkerly.lastPage': 'fix' }, answers: { run: healthy } });
  await ready(p);
  await p.page.locator('[data-tile=audio]').click();
  await settle(p, async () => (await p.page.locator('details.tips').count()) === 1, 'tips');
  await p.page.evaluate(() => (window.__answers.run = { status: 'not_your_fault', run_id: 'r2', summary: 'Your headset is broken.',
    steps_for_user: ['Try another headset.'], findings: [], actions: [] }));
  await p.page.locator('details.tips summary').click();
  await p.page.getByRole('button', { name: 'Not what you needed? Tell Tinkerly' }).click();
  await settle(p, async () => (await p.page.locator('[data-run-turn=answered]').count()) === 1, 'chat answer');
  assert.match(await p.page.locator('[data-prior]').innerText(), /Earlier in this chat · Sound · All fine\s+Sound works\.\s+What was checked\s+OK:\s+Speaker found/);
  assert.ok((await turnTexts(p)).includes('You: Still not working? Tell me more and I will look further.'));
  assert.match(await p.page.locator('[data-run-turn=answered]').innerText(), /Your headset is broken\.[\s\S]*What you can do[\s\S]*Try another headset\./);
  const escalate = (await runs(p))[1];
  assert.equal(escalate.escalate, true);
  assert.equal(escalate.run_id, '2026-03-01T09:15:00Z-a');
  await p.page.close();
});

test('questions in the chat: a confirmation answered by chip, then found files with Restore', async () => {
  const confirm = { status: 'needs_user', run_id: 'r1', category: 'slow', summary: 'An app is hogging the computer.',
    needs_user: { kind: 'confirm_close_app', prompt: 'Close the app Photo Studio?' }, findings: [], actions: [] };
  const p = await open({ answers: { run: confirm } });
  await ready(p);
  await type(p, 'everything is slow');
  await settle(p, async () => (await p.page.getByRole('button', { name: 'No, leave it' }).count()) === 1, 'confirm chips');
  assert.equal(await p.page.locator('#chat-field').getAttribute('placeholder'), 'Describe the problem…', 'a confirmation is not typed');
  await p.page.evaluate(() => (window.__answers.run = { status: 'needs_user', run_id: 'r2', category: 'recover', summary: 'Found it.',
    needs_user: { kind: 'choose_found', prompt: 'Which one?', finds: [
      { id: 'f1', name: 'Letter.docx', from: 'Documents', source: 'recycle_bin', when: '2026-02-27T10:00:00Z' },
      { id: 'f2', name: 'Letter (old).docx', from: 'Desktop', source: 'mystery', when: 'soon' }], more: 3, query: 'Letter' }, findings: [], actions: [] }));
  await p.page.getByRole('button', { name: 'No, leave it' }).click();
  await settle(p, async () => (await p.page.getByRole('button', { name: 'Restore Letter.docx' }).count()) === 1, 'finds');
  assert.deepEqual((await runs(p))[1], { category: 'slow', text: 'everything is slow', conversation_id: (await runs(p))[0].conversation_id,
    run_id: 'r1', answer: { confirm_close_app: 'no' } });
  assert.match(await p.page.locator('[data-run-turn=answered]').last().innerText(), /Letter\.docx\s+Documents\s+Recycle Bin · deleted 27 Feb/);
  assert.equal(await p.page.locator('[data-show-all]').innerText(), 'Show all 5');
  await p.page.evaluate(() => (window.__answers.recover_preview = { kind: 'text', text: 'Dear <b>Anna</b>' }));
  const find = p.page.locator('[data-find=f1]');
  await find.getByRole('button', { name: 'Preview' }).click();
  await settle(p, async () => (await find.locator('pre').count()) === 1, 'text preview');
  assert.equal(await find.locator('pre').innerText(), 'Dear <b>Anna</b>');
  assert.equal(await find.getByRole('button', { name: 'Preview' }).getAttribute('aria-expanded'), 'true');
  assert.deepEqual(await calls(p, 'recover_preview'), [{ id: 'f1' }]);
  await p.page.evaluate(() => (window.__answers.run = { status: 'fixed', run_id: 'r3', summary: 'Copied to the Desktop.', findings: [], actions: [] }));
  await p.page.getByRole('button', { name: 'Restore Letter.docx' }).click();
  await settle(p, async () => (await runs(p)).length === 3, 'restore run');
  assert.deepEqual((await runs(p))[2].answer, { choose_found: 'f1' });
  const users = (await turnTexts(p)).filter((x) => x.startsWith('You: '));
  assert.deepEqual(users, ['You: everything is slow', 'You: No, leave it', 'You: Letter.docx']);
  assert.equal(await p.page.locator('[data-show-all]').count(), 0, 'only the last run turn offers the full search');
  assert.equal(await find.locator('pre, button').count(), 0, 'an earlier question\'s files are no longer previewed or restored');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('"Show all" opens the recover screen searching for the question\'s words; offline with sign-in wanted the chat offers sign-in', async () => {
  const finds = { status: 'needs_user', run_id: 'r1', category: 'recover', summary: 'Found copies.', findings: [], actions: [],
    needs_user: { kind: 'choose_found', prompt: 'Which one?', finds: [{ id: 'f1', name: 'Tax.pdf', source: 'file_history', when: '2026-02-01T08:00:00Z' }], more: 40, query: 'Tax' } };
  const p = await open({ answers: { run: finds, recover_search: { results: [] }, recover_points: { points: [] } } });
  await ready(p);
  await type(p, 'I lost my tax file');
  await p.page.getByRole('button', { name: 'Show all 41' }).click();
  await settle(p, async () => (await calls(p, 'recover_search')).length === 1, 'search');
  assert.equal((await calls(p, 'recover_search'))[0].query, 'Tax');
  await p.page.close();

  const q = await open({ answers: { status: { ...STATUS, online: false, assistant: 'sign_in_required' } } });
  await ready(q);
  const section = q.page.locator('[data-chat-signin]');
  await settle(q, async () => (await section.count()) === 1, 'sign-in section');
  assert.match(await section.innerText(), /Sign in to use Ask Tinkerly/);
  assert.equal(await section.getByRole('button').count() > 0, true);
  assert.equal(await q.page.locator('#chat-field').count(), 0, 'no reply field while offline');
  assert.equal(await q.page.locator('#chat-desc').count(), 0, 'no description line while sign-in is wanted');
  assert.deepEqual(await q.clean(), []);
  await q.page.close();
});

test('the fix page\'s describe box opens a new conversation in the chat and shows its answer', async () => {
  const p = await open({ storage: { 'tinkerly.lastPage': 'fix' }, answers: { run: { status: 'healthy', run_id: 'r1', category: 'info',
    summary: 'Your computer has 16 GB of memory.', findings: [{ id: 'm', ok: true, summary: 'Memory: 16 GB' }], actions: [] } } });
  await ready(p);
  await p.page.locator('#describe').fill('how much memory do I have');
  await p.page.locator('form.describe button[type=submit]').click();
  await settle(p, async () => (await p.page.locator('[data-run-turn=answered]').count()) === 1, 'answer in the chat');
  assert.equal(await p.page.locator('#pane-heading').innerText(), 'Ask Tinkerly');
  assert.match(await p.page.locator('[data-run-turn=answered]').innerText(), /Memory: 16 GB[\s\S]*Your computer has 16 GB of memory\./);
  assert.deepEqual(await p.page.locator('[data-chip]').allInnerTexts(), ['Save report'], 'an answer about the computer has nothing to confirm');
  await p.page.close();
});

test('report dialog: the live preview, Tab kept inside, a rate limit disables Send; from the history with one run', async () => {
  const preview = { run_ids: ['2026-03-01T09:15:00Z-1'], system: { os: 'Windows 11' } };
  const p = await open({ answers: { run: printerSteps, report_problem: preview } });
  await ready(p);
  await type(p, 'printer broken');
  await settle(p, async () => (await p.page.locator('[data-run-turn=answered]').count()) === 1, 'answer');
  const conversationId = (await runs(p))[0].conversation_id;
  await p.page.locator('[data-report]').click();
  const dialog = p.page.getByRole('dialog', { name: 'Report a problem' });
  await settle(p, async () => (await dialog.locator('summary').count()) === 1, 'preview');
  assert.deepEqual(await calls(p, 'report_problem'), [
    { runIds: ['2026-03-01T09:15:00Z-1'], conversationId, messages: ['printer broken'], comment: '', send: false }
  ]);
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'report-comment');
  await p.page.keyboard.type('It "never" prints');
  await dialog.locator('summary').click();
  assert.equal(await dialog.locator('[data-preview]').innerText(), JSON.stringify({ ...preview, comment: 'It "never" prints' }, null, 2));
  const stops = [];
  for (let i = 0; i < 5; i++) {
    await p.page.keyboard.press('Tab');
    stops.push(await p.page.evaluate(() => document.activeElement?.tagName + ':' + (document.activeElement?.textContent ?? '').slice(0, 12)));
  }
  assert.deepEqual(stops.map((s) => s.split(':')[0]), ['PRE', 'BUTTON', 'BUTTON', 'TEXTAREA', 'SUMMARY']);
  await p.page.evaluate(() => (window.__answers.report_problem = { error: 'rate_limited' }));
  await dialog.locator('[data-report-send]').click();
  await settle(p, async () => (await dialog.getByRole('alert').count()) === 1, 'rate limit');
  assert.equal(await dialog.getByRole('alert').innerText(), 'Too many reports today. Try again tomorrow.');
  assert.equal(await dialog.locator('[data-report-send]').isDisabled(), true);
  assert.equal((await calls(p, 'report_problem'))[1].comment, 'It "never" prints');
  await p.page.keyboard.press('Escape');
  assert.equal(await dialog.count(), 0);

  await p.page.evaluate(() => {
    window.__answers.history = [{ run_id: 'h1', category: 'audio', status: 'fixed', summary: 'Sound', findings: [], actions: [] }];
    window.__answers.report_problem = { run_ids: ['h1'] };
  });
  await p.page.locator('[data-page=past]').click();
  await settle(p, async () => (await p.page.locator('details[data-run=h1]').count()) === 1, 'history entry');
  await p.page.locator('details[data-run=h1] summary').click();
  await p.page.locator('details[data-run=h1] [data-report]').click();
  await settle(p, async () => (await calls(p, 'report_problem')).length === 3, 'history preview');
  assert.deepEqual((await calls(p, 'report_problem'))[2], { runIds: ['h1'], conversationId: null, messages: [], comment: '', send: false });
  await p.page.evaluate(() => (window.__answers.report_problem = {}));
  await dialog.locator('[data-report-send]').click();
  await settle(p, async () => (await dialog.getByRole('button', { name: 'Done' }).count()) === 1, 'sent');
  assert.match(await dialog.innerText(), /Sent\. Thank you\./);
  assert.equal(await p.page.evaluate(() => document.activeElement?.textContent), 'Done');
  await p.page.keyboard.press('Enter');
  assert.equal(await dialog.count(), 0);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

/** Texts cut off inside their box, and controls of one row lying over each other. */
const layoutProblems = (p) =>
  p.page.evaluate(() => {
    const out = [];
    for (const e of document.querySelectorAll('.chat button, .chat h1, .chat p, .chat input, [data-turn], [data-queued]'))
      if (e.scrollWidth > e.clientWidth + 1) out.push('cut: ' + e.textContent.trim().slice(0, 40));
    const boxes = [...document.querySelectorAll('.chat .head > *, .composer .row > *, [data-chips] > *')].map((e) => [e, e.getBoundingClientRect()]);
    for (const [a, ra] of boxes)
      for (const [b, rb] of boxes)
        if (a !== b && a.parentElement === b.parentElement && ra.left < rb.right - 1 && rb.left < ra.right - 1 && ra.top < rb.bottom - 1 && rb.top < ra.bottom - 1)
          out.push('overlap: ' + a.textContent.trim().slice(0, 20) + ' / ' + b.textContent.trim().slice(0, 20));
    if (document.documentElement.scrollWidth > innerWidth) out.push('page wider than the window');
    return out;
  });

for (const lang of ['en', 'de', 'it', 'ru']) {
  test(`chat and report dialog in ${lang} at 760x560: nothing cut or overlapping`, async () => {
    const p = await open({
      storage: { 'tinkerly.locale': lang },
      answers: { run: { __hold: true }, stt_available: true, report_problem: { run_ids: ['r1'], system: { os: 'Windows 11', version: '0.9.0' } } }
    });
    await ready(p);
    await type(p, 'Mein Drucker druckt seit gestern nichts mehr, obwohl er eingeschaltet ist');
    await settle(p, async () => (await heldCount(p)) === 1, 'run');
    await progress(p, 0, { step: 'Reading the printer queue' });
    await type(p, 'Und der Scanner auch nicht');
    await p.page.evaluate(() => document.fonts.ready);
    assert.deepEqual(await layoutProblems(p), []);
    await p.page.screenshot({ path: join(OUT, `chat-busy-${lang}.png`) });
    await answer(p, 0, { status: 'healthy', run_id: 'r0', summary: 'Printer found.', findings: [], actions: [], language: lang });
    await settle(p, async () => (await heldCount(p)) === 2, 'queued message sent');
    await answer(p, 1, { ...printerSteps, language: lang });
    await settle(p, async () => (await p.page.locator('[data-chip]').count()) > 0, 'answer');
    assert.deepEqual(await layoutProblems(p), []);
    await p.page.screenshot({ path: join(OUT, `chat-${lang}.png`) });
    await p.page.locator('[data-report]').click();
    const dialog = p.page.getByRole('dialog');
    await settle(p, async () => (await dialog.locator('summary').count()) === 1, 'preview');
    await dialog.locator('summary').click();
    await p.page.evaluate(() => (window.__answers.report_problem = { error: 'offline' }));
    await dialog.locator('[data-report-send]').click();
    await settle(p, async () => (await dialog.getByRole('alert').count()) === 1, 'failure line');
    const cut = await dialog.evaluate((d) =>
      [...d.querySelectorAll('button, h2, label, p, summary')].filter((e) => e.scrollWidth > e.clientWidth + 1).map((e) => e.textContent));
    assert.deepEqual(cut, []);
    await p.page.screenshot({ path: join(OUT, `chat-report-${lang}.png`) });
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  });
}

test('performance: 1,000 progress messages and typing stay responsive (no long task over 50 ms)', async () => {
  const p = await open({ answers: { run: { __hold: true } } });
  await ready(p);
  await type(p, 'slow computer');
  await settle(p, async () => (await heldCount(p)) === 1, 'run');
  await p.page.evaluate(() => {
    window.__long = [];
    new PerformanceObserver((list) => window.__long.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask', buffered: false });
    window.__events = [];
    new PerformanceObserver((list) => window.__events.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'event', durationThreshold: 16, buffered: false });
  });
  // Each message arrives in its own task, as the core's channel delivers them.
  const streamed = await p.page.evaluate(async () => {
    const ch = window.__held[0].args.onProgress;
    const start = performance.now();
    let worst = 0;
    for (let i = 0; i < 1000; i++) {
      await new Promise((r) => setTimeout(r, 0));
      const t = performance.now();
      ch.onmessage({ step: 'Step ' + i, pct: i / 10 });
      await Promise.resolve();
      worst = Math.max(worst, performance.now() - t);
    }
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return { total: performance.now() - start, worst };
  });
  // A burst: another 1,000 messages in a single task, the worst the channel can do.
  const burst = await p.page.evaluate(async () => {
    const ch = window.__held[0].args.onProgress;
    const t = performance.now();
    for (let i = 0; i < 1000; i++) ch.onmessage({ step: 'Burst ' + i });
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - t;
  });
  await p.page.locator('#chat-field').click();
  const started = Date.now();
  await p.page.keyboard.type('the fan is loud and the computer is very slow since the last update', { delay: 5 });
  const typing = Date.now() - started;
  await p.page.waitForTimeout(100);
  const { long, events } = await p.page.evaluate(() => ({ long: window.__long, events: window.__events }));
  const rows = (await p.page.locator('[data-run-turn=active] li').allTextContents()).map((x) => x.trim());
  assert.match(rows.at(-2), /Burst 998$/);
  assert.equal(rows.at(-1), 'Burst 999');
  assert.equal(rows.length, 6);
  console.log(`# perf: 1000 progress messages in ${streamed.total.toFixed(0)} ms, slowest message ${streamed.worst.toFixed(1)} ms; ` +
    `a burst of 1000 in one task rendered in ${burst.toFixed(0)} ms; typing 68 keys in ${typing} ms, slowest key event ${Math.max(0, ...events).toFixed(0)} ms; long tasks: ${long.length ? long.map((d) => d.toFixed(0)).join(', ') + ' ms' : 'none'}`);
  assert.deepEqual(long.filter((d) => d > 50), []);
  await p.page.close();
});
