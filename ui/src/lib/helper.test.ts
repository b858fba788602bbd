import { afterEach, beforeEach, expect, test } from 'vitest';
import { MockIpc } from './mockipc';
import { Shell } from './shell.svelte';
import { memoryStore } from './storage';
import { TABLES } from './i18n/all';

let ipc: MockIpc;
const shell = () =>
  new Shell({
    store: memoryStore({ 'tinkerly.tourSeen': '1' }),
    now: () => 0,
    setInterval: () => 0,
    clearInterval: () => {},
    browserLanguages: ['en'],
    os: 'windows',
    phone: false,
    visible: () => true,
    prefersDark: () => false,
    reducedMotion: () => false
  });

beforeEach(() => {
  ipc = new MockIpc();
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  ipc.answers = { status: { online: true }, helper_needed: null };
});
afterEach(() => delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__);

test.each([
  ['nothing to install, helper fine: failed', 'no_update', null, true, 'none'],
  ['nothing to install, helper outdated: the set-up offer instead', 'no_update', 'outdated', false, 'outdated'],
  ['any other error: failed, the helper is not asked', 'network', 'missing', true, 'none']
])('update now: %s', async (_name, error, need, failed, kind) => {
  const s = shell();
  ipc.failures.update_now = error;
  ipc.answers.helper_needed = need;
  await s.updates.updateNow();
  expect([s.updates.failed, s.updates.busy, s.helperDialog.kind]).toEqual([failed, false, kind]);
  expect(ipc.names().includes('helper_needed')).toBe(error === 'no_update');
});

test('dismissing stores the version, and only that version stays hidden', () => {
  const s = shell();
  s.appVersion = '0.9.0';
  s.versionInfo = { windows: { version: '0.9.1' } };
  expect(s.updates.available).toBe(true);
  s.updates.dismiss();
  expect([s.updates.available, s.deps.store.get('tinkerly.updateDismissed')]).toEqual([false, '0.9.1']);
  s.versionInfo = { windows: { version: '0.9.2' } };
  expect(s.updates.available).toBe(true);
});

test.each([
  ['set up, then asked again, closed and the status refreshed', 'missing', null, ['helper_install', 'helper_needed', 'status'], ''],
  ['the password prompt dismissed: no words', 'missing', 'cancelled', ['helper_install'], ''],
  ['set-up error shown with its text', 'outdated', 'access denied', ['helper_install'], "The helper couldn't be set up: access denied"],
  ['uninstall error', 'uninstall', 'busy', ['helper_uninstall'], "Tinkerly couldn't be removed: busy"]
] as const)('helper dialog: %s', async (_name, kind, failure, sent, error) => {
  const s = shell();
  if (failure) ipc.failures[kind === 'uninstall' ? 'helper_uninstall' : 'helper_install'] = failure;
  s.helperDialog.show(kind);
  await s.helperDialog.confirm(TABLES.en);
  for (let i = 0; i < 5; i++) await Promise.resolve();
  expect(ipc.names().slice(0, sent.length)).toEqual(sent);
  if (sent.length === 1) expect(ipc.names()).toHaveLength(1);
  expect(s.helperDialog.error).toBe(error);
  expect(s.helperDialog.open).toBe(failure !== null);
  const prompt = ipc.calls[0].args.prompt;
  expect(prompt).toBe(kind === 'uninstall' ? 'Tinkerly wants to remove itself and its helper.' : 'Tinkerly needs to set up its helper.');
});
