import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { MockIpc } from './mockipc';
import { Shell } from './shell.svelte';
import { memoryStore } from './storage';
import { runCode } from './deferred.svelte';
import { resetSpeedMemory, undoRun, answerQuestion, LONG_RUN_MS } from './run.svelte';
import { answerParams, checkedRows, outcomeOf, speedRows, toneOf, undoable, type Json } from './runrules';
import { en } from './i18n/en';
import { TABLES } from './i18n/all';
import type { Lang } from './i18n';

// Timers the test fires by hand: nothing waits for real time.
class FakeTimers {
  pending = new Map<number, { fn: () => void; at: number }>();
  now = 0;
  #id = 0;
  set = (fn: () => void, ms: number) => {
    this.pending.set(++this.#id, { fn, at: this.now + ms });
    return this.#id;
  };
  clear = (h: unknown) => void this.pending.delete(h as number);
  advance(ms: number) {
    this.now += ms;
    for (const [id, t] of [...this.pending]) if (t.at <= this.now) {
      this.pending.delete(id);
      t.fn();
    }
  }
}

let ipc: MockIpc;
let timers: FakeTimers;
const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
  await new Promise((r) => setTimeout(r, 0));
};
function makeShell(S: typeof Shell = Shell) {
  return new S({
    store: memoryStore({ 'tinkerly.tourSeen': '1' }),
    now: () => timers.now,
    setInterval: () => 0,
    clearInterval: () => {},
    setTimeout: timers.set,
    clearTimeout: timers.clear,
    browserLanguages: ['en-GB'],
    os: 'windows',
    phone: false,
    visible: () => true,
    prefersDark: () => false,
    reducedMotion: () => false
  });
}
/** A run answer the test releases, with the progress channel the page passed. */
function deferredRun() {
  const calls: Array<{ args: Json; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
  ipc.answers.run = (args: Json) =>
    new Promise((resolve, reject) => calls.push({ args, resolve, reject }));
  const progress = (i: number, step: string) => (calls[i].args.onProgress as { onmessage: (m: unknown) => void }).onmessage({ step });
  return { calls, progress };
}

// The page loads the run code right after start; a click that comes later starts its run at once.
beforeAll(() => runCode.load());
beforeEach(() => {
  ipc = new MockIpc();
  timers = new FakeTimers();
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  ipc.answers = { status: { online: true, assistant: 'ready', flagged: [] }, history: [], prefs: { dismissed: [] } };
  resetSpeedMemory();
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__;
});

describe('reading a result', () => {
  const applied = (over: Json = {}) => ({ fix: 'clean_temp', status: 'applied', summary: 'Cleaned', ...over });
  test.each<[string, Json, Json | undefined, boolean, boolean, string]>([
    ['working', { category: 'audio' }, undefined, false, false, 'working'],
    ['failed call', { category: 'audio' }, undefined, true, false, 'bad'],
    ['fixed', { category: 'audio' }, { status: 'fixed' }, false, false, 'ok'],
    ['not your fault', { category: 'audio' }, { status: 'not_your_fault' }, false, false, 'warn'],
    ['reboot', { category: 'audio' }, { status: 'needs_reboot' }, false, false, 'info'],
    ['question', { category: 'audio' }, { status: 'needs_user' }, false, false, 'ask'],
    ['failed freeform', { category: 'freeform' }, { status: 'failed' }, false, false, 'warn'],
    ['failed repair', { category: 'audio' }, { status: 'failed' }, false, false, 'bad'],
    ['declined then failed', { category: 'slow', answer: { confirm_close_app: 'no' } }, { status: 'failed' }, false, false, 'calm'],
    ['declined, asked again', { category: 'slow', answer: { confirm_close_app: 'no' } }, { status: 'needs_user', needs_user: { kind: 'confirm_close_app' } }, false, false, 'calm'],
    ['yes then failed', { category: 'slow', answer: { confirm_close_app: 'yes' } }, { status: 'failed' }, false, false, 'bad'],
    ['undone', { category: 'audio' }, { status: 'fixed' }, false, true, 'calm'],
    ['os forbids', { category: 'audio' }, { status: 'healthy', steps_reason: 'os_forbids' }, false, false, 'calm']
  ])('tone: %s', (_name, params, result, error, undone, tone) => {
    expect(toneOf({ params, result, error, undone })).toBe(tone);
  });

  test.each<[Json, string]>([
    [{ status: 'fixed', stopped: true, actions: [applied()] }, 'stopped'],
    [{ status: 'fixed', actions: [applied({ status: 'rolled_back' })] }, 'undone'],
    [{ status: 'failed', actions: [applied({ status: 'rolled_back' })] }, 'failed'],
    [{ status: 'fixed', actions: [applied({ status: 'rolled_back' }), applied()] }, 'fixed']
  ])('outcome %j', (result, outcome) => {
    expect(outcomeOf(result)).toBe(outcome);
  });

  test.each<[Json[], boolean, boolean]>([
    [[applied({ fix: 'ui' })], false, false],
    [[applied({ fix: 'ui', journal_id: 'j' })], false, true],
    [[applied()], false, true],
    [[applied()], true, false],
    [[applied({ status: 'failed', journal_id: 'j' })], false, false]
  ])('undoable %j on phone %s', (actions, phone, can) => {
    expect(undoable({ actions }, phone)).toBe(can);
  });

  test('checked rows: problems, then what was fixed, then fine ones up to the limit and a count', () => {
    const f = (summary: string, ok: boolean, before_ok?: boolean) => ({ id: summary, summary, ok, before_ok });
    const rows = checkedRows({ findings: [f('fine1', true), f('bad', false), f('fixed', true, false), f('fine2', true), f('fine3', true)] }, 1, en);
    expect(rows).toEqual([
      { state: 'bad', text: 'bad' },
      { state: 'ok', text: 'fixed' },
      { state: 'ok', text: 'fine1' },
      { state: 'past', text: '2 more checks were fine' }
    ]);
  });

  test.each<[string, string, string]>([
    ['freeform answered for a printer question', 'confirm_action', 'printer'],
    ['confirm_ui stays in the chat category', 'confirm_ui', 'freeform'],
    ['confirm_data_loss stays in the chat category', 'confirm_data_loss', 'freeform']
  ])('answer parameters: %s', (_n, kind, category) => {
    const params = { category: 'freeform', text: 'print', conversation_id: 'c', escalate: true, run_id: 'old', answer: { earlier: 'x' } };
    expect(answerParams(params, { category: 'printer', run_id: 'r2' }, kind, 'yes')).toEqual({
      category, text: 'print', conversation_id: 'c', run_id: 'r2', answer: { [kind]: 'yes' }
    });
  });

  test('speed rows: the figure, the earlier one, latency, and the router evidence', () => {
    const result = {
      findings: [
        { id: 'speed.result', ok: true, evidence: { down_mbps: 8.25, latency_ms: 23.6 } },
        { id: 'router.info', ok: true, evidence: { wifi: { signal: 35, band: '5', channel: 36 }, seen: { crowd: 7, crowded: true } } }
      ]
    };
    expect(speedRows(result, 54.4, en)).toEqual([
      { state: 'info', text: 'Download', end: '8.3 Mbps · before 54 Mbps' },
      { state: 'info', text: 'Response time', end: '24 ms' },
      { state: 'warn', text: 'Wi-Fi signal', end: '35%' },
      { state: 'ok', text: 'Wi-Fi band', end: '5.0 GHz · channel 36' },
      { state: 'warn', text: 'Neighbouring networks', end: '7' }
    ]);
    expect(speedRows({ findings: [{ id: 'speed.result', ok: false, evidence: {} }] }, undefined, en)).toEqual([
      { state: 'warn', text: 'The speed could not be measured' }
    ]);
  });

  test.each<[Lang, string]>([
    ['en', '62%'],
    ['it', '62%'],
    ['de', '62\u00a0%'],
    ['ru', '62\u00a0%']
  ])('the Wi-Fi signal is written as a percentage the %s way', (lang, shown) => {
    const result = { findings: [{ id: 'router.info', ok: true, evidence: { wifi: { signal: 61.6 } } }] };
    expect(speedRows(result, undefined, TABLES[lang])).toEqual([{ state: 'ok', text: TABLES[lang].speed.signal, end: shown }]);
  });
});

describe('run flow', () => {
  test('a run asked for before the run code has arrived starts once it has', async () => {
    vi.resetModules();
    const fresh = await import('./shell.svelte');
    const shell = makeShell(fresh.Shell);
    const d = deferredRun();
    const running = shell.startRun({ category: 'audio' });
    await flush();
    expect(d.calls.length).toBe(1);
    d.calls[0].resolve({ status: 'fixed', run_id: 'r1' });
    expect((await running)?.result?.status).toBe('fixed');
    expect(shell.activeRun).toBeNull();
  });

  test('progress rows, the long-run flag, and the answer', async () => {
    const shell = makeShell();
    const d = deferredRun();
    const running = shell.startRun({ category: 'audio' });
    const run = shell.runView!;
    for (const s of ['one', 'two', 'three']) d.progress(0, s);
    expect(run.progressRows.map((r) => r.state)).toEqual(['ok', 'ok', 'wait']);
    expect(run.longRun).toBe(false);
    timers.advance(LONG_RUN_MS);
    expect(run.longRun).toBe(true);
    expect(await shell.startRun({ category: 'slow' })).toBeNull();
    d.calls[0].resolve({ status: 'fixed', run_id: 'r1' });
    await running;
    d.progress(0, 'late');
    expect(run.progressRows).toEqual(['one', 'two', 'three'].map((text) => ({ state: 'ok', text })));
    expect(shell.activeRun).toBeNull();
    expect(d.calls.length).toBe(1);
  });

  test('a stopped run ignores its late progress and answer; the next run starts', async () => {
    const shell = makeShell();
    const d = deferredRun();
    const first = shell.startRun({ category: 'audio' });
    const run = shell.runView!;
    shell.stopRun();
    expect(ipc.names()).toContain('cancel');
    expect(shell.runView).toBeNull();
    expect(shell.banner).toEqual({ tone: 'calm', text: en.stopped });
    d.progress(0, 'late');
    d.calls[0].resolve({ status: 'fixed' });
    await first;
    expect(run.result).toBeUndefined();
    expect(run.steps).toEqual([]);
    const second = shell.startRun({ category: 'slow' });
    expect(shell.runView?.category).toBe('slow');
    d.calls[1].resolve({ status: 'healthy' });
    expect((await second)?.result?.status).toBe('healthy');
  });

  test('a fixed run clears the flagged problems of its category; a failed call is an error', async () => {
    const shell = makeShell();
    shell.flagged = [
      { category: 'audio', root_cause: 'a', title: '', summary: '' },
      { category: 'printer', root_cause: 'p', title: '', summary: '' }
    ];
    ipc.answers.run = { status: 'fixed', run_id: 'r1' };
    await shell.startRun({ category: 'audio' });
    expect(shell.flagged.map((f) => f.category)).toEqual(['printer']);
    ipc.failures.run = 'pipe closed';
    const run = await shell.startRun({ category: 'printer' });
    expect(run?.error).toBe(true);
    expect(run?.tone).toBe('bad');
    expect(shell.flagged.map((f) => f.category)).toEqual(['printer']);
  });

  test('the second speed measurement remembers the first', async () => {
    const shell = makeShell();
    const speed = (mbps: number) => ({ status: 'healthy', findings: [{ id: 'speed.result', ok: true, evidence: { down_mbps: mbps } }] });
    ipc.answers.run = speed(12);
    expect((await shell.startRun({ category: 'internet', answer: { speed: '1' } }))?.speedBefore).toBeUndefined();
    ipc.answers.run = speed(30);
    expect((await shell.startRun({ category: 'internet', answer: { speed: '1' } }))?.speedBefore).toBe(12);
  });

  test('answering a question starts the follow-up run with the result category', async () => {
    const shell = makeShell();
    ipc.answers.run = { status: 'needs_user', category: 'printer', run_id: 'r1', needs_user: { kind: 'confirm_action', prompt: 'Restart the spooler?' } };
    const run = (await shell.startRun({ category: 'freeform', text: 'cannot print', conversation_id: 'c1' }, true))!;
    ipc.answers.run = { status: 'failed' };
    await answerQuestion(shell, run, 'confirm_action', 'no', true);
    const params = ipc.calls.filter((c) => c.cmd === 'run').map((c) => c.args.params);
    expect(params[1]).toEqual({ category: 'printer', text: 'cannot print', conversation_id: 'c1', run_id: 'r1', answer: { confirm_action: 'no' } });
    expect(shell.turns.filter((x) => x.kind === 'user').map((x) => x.text)).toEqual(['No, leave it']);
    expect((shell.turns.at(-1) as { run: { tone: string } }).run.tone).toBe('calm');
  });

  test.each<[string, unknown, string, string]>([
    ['a new question', { status: 'needs_user', needs_user: { kind: 'confirm_action', prompt: 'Sure?' } }, 'idle', 'needs_user'],
    ['the undone actions', { status: 'fixed', actions: [{ fix: 'x', status: 'rolled_back', summary: '' }] }, 'done', 'fixed'],
    ['no actions', { status: 'fixed' }, 'done', 'fixed']
  ])('undo answered with %s', async (_n, answer, undo, status) => {
    const shell = makeShell();
    ipc.answers.run = { status: 'fixed', run_id: 'r1', language: 'de', actions: [{ fix: 'x', status: 'applied', summary: '' }] };
    const run = (await shell.startRun({ category: 'audio' }))!;
    ipc.answers.rollback = answer;
    await undoRun(shell, run);
    expect(ipc.calls.find((c) => c.cmd === 'rollback')?.args).toEqual({ runId: 'r1', language: 'de' });
    expect(run.undo).toBe(undo);
    expect(run.result?.status).toBe(status);
    expect(run.canUndo).toBe(false === (undo === 'done') && run.applied.length > 0);
  });

  test('first-check fixes run one category after another and stop at the first that does not end well', async () => {
    const shell = makeShell();
    const results: Record<string, Json> = { audio: { status: 'failed' }, printer: { status: 'fixed' } };
    ipc.answers.run = (a: Json) => results[(a.params as Json).category as string];
    await shell.fixFirstCheck(['audio', 'printer']);
    expect(ipc.calls.filter((c) => c.cmd === 'run').map((c) => (c.args.params as Json).category)).toEqual(['audio']);
    ipc.calls = [];
    results.audio = { status: 'healthy' };
    await shell.fixFirstCheck(['audio', 'printer']);
    expect(ipc.calls.filter((c) => c.cmd === 'run').map((c) => (c.args.params as Json).category)).toEqual(['audio', 'printer']);
  });

  test('keeping a problem away: the dismiss call, the feedback, its 10 s life, and taking it back', async () => {
    const shell = makeShell();
    const f = { category: 'bluetooth', root_cause: 'bluetooth.off', title: 'Off', summary: 'Off', maybe_deliberate: true };
    shell.flagged = [f];
    ipc.answers.dismiss = { dismissed: [f] };
    await shell.keepProblem(f, true);
    expect(ipc.calls.find((c) => c.cmd === 'dismiss')?.args).toEqual({ category: 'bluetooth', rootCause: 'bluetooth.off', again: false });
    expect(shell.flagged).toEqual([]);
    expect(shell.dismissFeedback).toMatchObject({ forGood: true });
    timers.advance(9_999);
    expect(shell.dismissFeedback).not.toBeNull();
    timers.advance(1);
    expect(shell.dismissFeedback).toBeNull();

    ipc.failures.dismiss = 'store locked';
    await shell.undismiss('bluetooth', 'bluetooth.off');
    expect(ipc.names().filter((n) => ['dismiss', 'prefs', 'status'].includes(n)).slice(-3)).toEqual(['dismiss', 'prefs', 'status']);
    await shell.keepProblem(f, false);
    expect(shell.dismissFeedback?.error).toBe('store locked');
  });
});

test('a run started while the window is hidden notifies when it ends', async () => {
  let visible = true;
  const shell = new Shell({ ...makeShell().deps, visible: () => visible });
  ipc.answers['plugin:notification|is_permission_granted'] = true;
  ipc.answers.run = { status: 'fixed', summary: 'Sound is back.' };
  visible = false;
  await shell.startRun({ category: 'audio' });
  await flush();
  expect(ipc.calls.find((c) => c.cmd === 'plugin:notification|notify')?.args).toEqual({ title: 'Sound', body: 'Sound is back.' });
});

test.each<[string, unknown, string[]]>([
  ['logged in', { logged_in: true }, ['user:(hidden)', 'user:Logged in to the router.']],
  ['refused', { ok: true, logged_in: false }, ['user:(hidden)', 'assistant:' + en.router.wrong]],
  ['met a busy automation', { ok: false, logged_in: false, error: 'busy' }, ['user:(hidden)', 'assistant:' + en.busy]],
  ['failed to open the page', { ok: false, logged_in: false, error: 'not_allowed' }, ['user:(hidden)', 'assistant:' + en.router.wrong]]
])('router password %s: the secret goes to router_login only, never into a turn', async (_n, login, turns) => {
  const shell = makeShell();
  ipc.answers.run = { status: 'needs_user', run_id: 'r1', category: 'internet', needs_user: { kind: 'router_password', prompt: 'Router password?', router: { app: 'edge', page: 'p1' } } };
  const run = (await shell.startRun({ category: 'freeform', text: 'wifi' }, true))!;
  shell.turns = [];
  ipc.answers.router_login = login;
  ipc.answers.run = { status: 'fixed' };
  await answerQuestion(shell, run, 'router_password', 's3cret', true);
  expect(ipc.calls.find((c) => c.cmd === 'router_login')?.args).toEqual({ app: 'edge', page: 'p1', secret: 's3cret' });
  expect(shell.turns.filter((x) => x.kind !== 'run').map((x) => x.kind + ':' + (x as { text: string }).text)).toEqual(turns);
  expect(JSON.stringify(ipc.calls.filter((c) => c.cmd === 'run').map((c) => c.args.params))).not.toContain('s3cret');
});
