import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { MockIpc } from './mockipc';
import { Shell, type ShellDeps } from './shell.svelte';
import { core, framework, setClientClock } from './commands';
import { memoryStore } from './storage';
import { invoke, NOT_CONNECTED } from './ipc';

let ipc: MockIpc;
let time = 1_000_000;

function makeShell(storeData: Record<string, string> = {}, over: Partial<ShellDeps> = {}) {
  const store = memoryStore(storeData);
  const shell = new Shell({
    store,
    now: () => time,
    setInterval: () => 0,
    clearInterval: () => {},
    browserLanguages: ['en-GB'],
    os: 'windows',
    phone: false,
    visible: () => true,
    prefersDark: () => false,
    reducedMotion: () => false,
    ...over
  });
  return { shell, store };
}
const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
  await new Promise((r) => setTimeout(r, 0));
};
const status = (over: Record<string, unknown> = {}) => ({ online: true, assistant: 'ready', account: null, flagged: [], ...over });

beforeEach(() => {
  ipc = new MockIpc();
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  ipc.answers = { status: status(), prefs: { auto_brightness: true }, history: [], first_scan: { run_id: 'r1' }, window_effect: 'mica' };
  time = 1_000_000;
  setClientClock(() => time);
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__;
});

describe('command client', () => {
  test('rejections always reach callers as text', async () => {
    ipc.failures = { a: 'no_update', b: new Error('boom'), c: { message: 'Command c not found' }, d: 42 };
    for (const [cmd, text] of [['a', 'no_update'], ['b', 'boom'], ['c', 'Command c not found'], ['d', '42']])
      await expect(invoke(cmd)).rejects.toBe(text);
  });

  test('outside the application nothing pretends to answer', async () => {
    delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__;
    await expect(core.status()).rejects.toBe(NOT_CONNECTED);
    expect(await core.prefs()).toBeNull();
    expect(await core.sttAvailable()).toBe(false);
    expect(await core.signIn('en')).toEqual({ error: 'unreachable' });
  });

  test('failures become the neutral value of each command', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    for (const c of ['prefs', 'stt_available', 'tray_promote', 'helper_needed', 'sign_in', 'sign_in_poll', 'delete_account', 'a11y_status', 'recover_preview', 'set_locale', 'cancel', 'window_effect'])
      ipc.failures[c] = 'cancelled';
    expect(await core.prefs()).toBeNull();
    expect(await core.sttAvailable()).toBe(false);
    expect(await core.trayPromote()).toBe(false);
    expect(await core.helperNeeded()).toBeNull();
    expect(await core.signIn('de')).toEqual({ error: 'unreachable' });
    expect(await core.signInPoll('f')).toEqual({ error: 'unreachable' });
    expect(await core.deleteAccount()).toEqual({ error: 'unreachable' });
    expect(await core.a11yStatus()).toMatchObject({ trusted: true });
    expect(await core.recoverPreview('x')).toEqual({ kind: 'none' });
    await expect(core.setLocale('ru')).resolves.toBeUndefined();
    await expect(core.cancel()).resolves.toBeUndefined();
    expect(await core.windowEffect()).toBeUndefined();
    expect(warn).toHaveBeenCalledTimes(2);
    ipc.failures = { dismiss: 'bad', save_report: 'disk full' };
    await expect(core.dismiss('a', 'b', true)).rejects.toBe('bad');
    await expect(core.saveReport('n', {}, '{}')).rejects.toBe('disk full');
    warn.mockRestore();
  });

  test('arguments are sent as the core expects them', async () => {
    await core.rollback('r1', null);
    await core.dismiss('internet', 'wifi_off', true);
    await core.recoverSearch('letter', null);
    await core.recoverSearch('letter', 'documents');
    await core.setTray('ok', 'tip', ['a', 'b', 'c'], false);
    core.chatEvent('', 'done', null);
    core.chatEvent('c1', 'details', 'r9');
    await flush();
    expect(ipc.calls).toEqual([
      { cmd: 'rollback', args: { runId: 'r1', language: null } },
      { cmd: 'dismiss', args: { category: 'internet', rootCause: 'wifi_off', again: true } },
      { cmd: 'recover_search', args: { query: 'letter' } },
      { cmd: 'recover_search', args: { query: 'letter', folder: 'documents' } },
      { cmd: 'set_tray', args: { state: 'ok', tooltip: 'tip', labels: ['a', 'b', 'c'], still: false } },
      { cmd: 'chat_event', args: { conversationId: 'c1', action: 'details', label: 'r9' } }
    ]);
  });

  test('first_scan without run_id gives no first check', async () => {
    ipc.answers.first_scan = { status: 'healthy' };
    expect(await core.firstScan()).toBeUndefined();
    ipc.answers.first_scan = { run_id: 'x' };
    expect(await core.firstScan()).toEqual({ run_id: 'x' });
  });

  test('progress reaches the handler in order and stops once the answer is in', async () => {
    const seen: unknown[] = [];
    let late: ((m: unknown) => void) | undefined;
    ipc.answers.run = (args: Record<string, unknown>) => {
      const ch = args.onProgress as { onmessage: (m: unknown) => void };
      ch.onmessage({ step: 'one' });
      ch.onmessage({ step: 'two' });
      late = ch.onmessage;
      return { status: 'fixed' };
    };
    await core.run({ category: 'internet' }, (m) => seen.push(m));
    late?.({ step: 'late' });
    expect(seen).toEqual([{ step: 'one' }, { step: 'two' }]);
  });

  test('notifications ask for permission only when it is missing', async () => {
    ipc.answers['plugin:notification|is_permission_granted'] = false;
    ipc.answers['plugin:notification|request_permission'] = 'denied';
    await framework.notify('T', 'B');
    expect(ipc.names()).toEqual(['plugin:notification|is_permission_granted', 'plugin:notification|request_permission']);
    ipc.calls = [];
    ipc.answers['plugin:notification|is_permission_granted'] = true;
    await framework.notify('T', 'B');
    expect(ipc.calls.at(-1)).toEqual({ cmd: 'plugin:notification|notify', args: { title: 'T', body: 'B' } });
  });
});

describe('start-up', () => {
  test('calls go out in order and the page becomes ready', async () => {
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1', 'tinkerly.locale': 'de' });
    await shell.start();
    await flush();
    const names = ipc.names().filter((n) => !n.startsWith('plugin:notification'));
    // The first check's result is a run of its own, so history is read once for it and once at ready.
    expect(names).toEqual(['plugin:app|version', 'version_info', 'window_effect', 'set_locale', 'status', 'prefs', 'first_scan', 'history', 'history']);
    expect(ipc.calls[3].args).toEqual({ locale: 'de' });
    expect(shell.ready).toBe(true);
    expect(shell.helper).toBe('pipe');
    expect(shell.firstCheck).toEqual({ run_id: 'r1' });
    expect(shell.effect).toBe('mica');
    expect(shell.page).toBe('chat');
  });

  test('a failing status shows the helper not running and starts no first check', async () => {
    ipc.failures = { status: 'Tinkerly service is not running', set_locale: 'x' };
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    expect(shell.helper).toBe('none');
    expect(shell.online).toBe(false);
    expect(ipc.names()).not.toContain('first_scan');
    expect(shell.ready).toBe(true);
  });

  test.each([
    ['first launch', {}, status({ assistant: 'sign_in_required' }), 'fix', true],
    ['a flagged problem', { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'past' },
      status({ flagged: [{ category: 'internet', root_cause: 'dns', title: 'DNS', summary: 'Broken' }] }), 'fix', false],
    ['offline assistant', { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'past' }, status({ assistant: 'offline' }), 'fix', false],
    ['a stored last page', { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'past' }, status(), 'past', false]
  ])('start page for %s', async (_n, storeData, st, page, tour) => {
    ipc.answers.status = st;
    const focus = vi.fn();
    const { shell } = makeShell(storeData, { focusFirstFlagged: focus });
    await shell.start();
    await flush();
    expect(shell.tourOpen).toBe(tour);
    expect(shell.page).toBe(page);
    if (shell.flagged.length) expect(focus).toHaveBeenCalled();
    if (tour) {
      shell.closeTour();
      expect(shell.page).toBe('chat');
    }
  });

  test('lastPage records only the user page changes after ready', async () => {
    const { shell, store } = makeShell({ 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'settings' });
    await shell.start();
    await flush();
    expect(shell.page).toBe('settings');
    expect(store.data['tinkerly.lastPage']).toBe('settings');
    shell.goToPage('past');
    expect(store.data['tinkerly.lastPage']).toBe('past');
  });

  test.each([
    ['a chat message from the settings', 'settings', { category: 'freeform', text: 'no sound' }, 'chat'],
    ['a fix from the chat', 'chat', { category: 'audio' }, 'fix']
  ])('starting %s stores the page it opens as the last page', async (_n, from, params, to) => {
    ipc.answers.run = { status: 'healthy', summary: 'Fine.' };
    const { shell, store } = makeShell({ 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': from });
    await shell.start();
    await flush();
    expect(shell.page).toBe(from);
    await shell.startRun(params);
    expect(shell.page).toBe(to);
    expect(store.data['tinkerly.lastPage']).toBe(to);
  });

  test('shown again soon after a run keeps the page; later it may switch', async () => {
    ipc.answers.run = { status: 'fixed' };
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'chat' });
    await shell.start();
    await flush();
    await shell.startRun({ category: 'internet' });
    shell.goToPage('settings');
    await flush();
    ipc.emit('service-event', { event: 'flagged', category: 'audio', root_cause: 'mute', title: 'Muted', summary: 'Muted' });
    shell.onVisibility(false);
    time += 30_000;
    shell.onVisibility(true);
    await flush();
    expect(shell.page).toBe('settings');
    shell.onVisibility(false);
    time += 31_000;
    shell.onVisibility(true);
    await flush();
    expect(shell.page).toBe('fix');
  });

  test('the tray icon soon after a run keeps its result on screen; a minute later it shows the flagged problem', async () => {
    ipc.answers.run = { status: 'needs_user', needs_user: { kind: 'confirm_close_app', prompt: 'Close it?' } };
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix' });
    await shell.start();
    await flush();
    const run = await shell.startRun({ category: 'slow' });
    ipc.emit('service-event', { event: 'flagged', category: 'audio', root_cause: 'mute', title: 'Muted', summary: 'Muted' });
    time += 59_000;
    ipc.emit('tray-open', null);
    await flush();
    expect(shell.runView).toBe(run);
    time += 2_000;
    ipc.emit('tray-open', null);
    await flush();
    expect(shell.runView).toBeNull();
    expect(shell.page).toBe('fix');
  });

  test('the status line learns from every status call whether the service answers; the first answer loads the rest', async () => {
    ipc.failures = { status: 'Tinkerly service is not running' };
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    expect(shell.helper).toBe('none');
    delete ipc.failures.status;
    ipc.answers.status = status({ flagged: [{ category: 'audio', root_cause: 'mute', title: 'Muted', summary: 'Muted' }], categories: ['audio', 'internet'] });
    await shell.refreshStatusLight();
    await flush();
    expect(shell.helper).toBe('pipe');
    expect(shell.flagged).toHaveLength(1);
    expect(shell.tiles).toEqual(['internet', 'audio']);
    expect(ipc.names().filter((n) => n === 'first_scan')).toHaveLength(1);
    ipc.failures = { status: 'Tinkerly service is not running' };
    await shell.refreshStatusLight();
    expect(shell.helper).toBe('none');
    expect(shell.flagged).toHaveLength(1);
  });
});

describe('events', () => {
  test('flagged and cleared keep the list keyed by category and root cause', async () => {
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    const ev = (p: Record<string, unknown>) => ipc.emit('service-event', p);
    ev({ event: 'flagged', category: 'internet', root_cause: 'dns', title: 'A', summary: 's' });
    ev({ event: 'flagged', category: 'internet', root_cause: 'dns', title: 'B', summary: 's' });
    ev({ event: 'flagged', category: 'internet', root_cause: 'wifi', title: 'C', summary: 's' });
    ev({ event: 'flagged', category: 'audio', root_cause: 'mute', title: 'D', summary: 's' });
    expect(shell.flagged.map((f) => f.title)).toEqual(['B', 'C', 'D']);
    expect(shell.flagged[0]).not.toHaveProperty('event');
    expect(shell.trayState).toBe('problem');
    ev({ event: 'cleared', category: 'internet', root_cause: 'wifi' });
    expect(shell.flagged.map((f) => f.title)).toEqual(['B', 'D']);
    ev({ event: 'cleared', category: 'internet' });
    expect(shell.flagged.map((f) => f.title)).toEqual(['D']);
  });

  test('watch_done and background repairs set the banner and notify', async () => {
    ipc.answers['plugin:notification|is_permission_granted'] = true;
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    ipc.emit('service-event', { event: 'watch', watch: { summary: 'Watching' } });
    expect(shell.watch).toEqual({ summary: 'Watching' });
    ipc.emit('service-event', { event: 'watch_done', result: { status: 'healthy', summary: 'Stable' } });
    expect(shell.watch).toBeNull();
    expect(shell.banner).toMatchObject({ tone: 'ok', text: 'Stable' });
    ipc.emit('service-event', { event: 'repair', result: { status: 'fixed', summary: 'DNS reset' } });
    await flush();
    expect(shell.banner).toMatchObject({ tone: 'ok', text: 'While you were away, Tinkerly fixed something: DNS reset' });
    const notes = ipc.calls.filter((c) => c.cmd === 'plugin:notification|notify').map((c) => c.args);
    expect(notes).toEqual([
      { title: 'Tinkerly finished watching the connection', body: 'Stable' },
      { title: 'Tinkerly fixed a problem', body: 'DNS reset' }
    ]);
  });

  test('language switch sends set_locale, then status and history', async () => {
    const { shell, store } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    ipc.calls = [];
    await shell.setLang('ru');
    await flush();
    expect(store.data['tinkerly.locale']).toBe('ru');
    expect(ipc.names()).toEqual(['set_locale', 'status', 'history']);
    expect(shell.t.nav.settings).toBe('Настройки');
  });

  test('a language picked while another is still loading wins; the page never shows a table not yet there', async () => {
    const { shell, store } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    const slow = shell.setLang('it');
    expect(shell.lang).toBe('en');
    await shell.setLang('en');
    await slow;
    expect(shell.lang).toBe('en');
    expect(store.data['tinkerly.locale']).toBe('en');
    expect(shell.t.nav.settings).toBe('Settings');
  });

  test('window-closed forgets the chat; a stale run answer is dropped', async () => {
    const { shell } = makeShell({ 'tinkerly.tourSeen': '1' });
    await shell.start();
    await flush();
    const before = shell.conversationId;
    ipc.emit('window-closed', null);
    await flush();
    expect(ipc.names()).toContain('forget_chats');
    expect(shell.conversationId).not.toBe(before);

    let answer: (v: unknown) => void = () => {};
    ipc.answers.run = () => new Promise((r) => (answer = r));
    const running = shell.startRun({ category: 'internet' });
    const run = shell.activeRun!;
    shell.stopRun();
    answer({ status: 'fixed' });
    await running;
    expect(run.result).toBeUndefined();
    expect(ipc.names()).toContain('cancel');
  });
});
