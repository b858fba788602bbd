import { afterEach, beforeEach, expect, test } from 'vitest';
import { MockIpc } from './mockipc';
import { TABLES } from './i18n/all';
import { PhoneCheck, PHONE_POLL_MS, type PhoneLink } from './phone.svelte';

let ipc: MockIpc;
let timers: Array<{ fn: () => void; ms: number }>;
let closed: number;
const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};
const tick = async () => {
  const next = timers.shift();
  expect(next?.ms).toBe(PHONE_POLL_MS);
  next?.fn();
  await flush();
};
function check(link: PhoneLink | null) {
  return new PhoneCheck(link, { setTimeout: (fn, ms) => timers.push({ fn, ms }), clearTimeout: () => {}, onClosed: () => closed++, os: 'windows' }, () => TABLES.en);
}
const reports = () => ipc.calls.filter((c) => c.cmd === 'link_report').map((c) => (c.args.report as { state: string }).state);

beforeEach(() => {
  ipc = new MockIpc();
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  timers = [];
  closed = 0;
});
afterEach(() => delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__);

const read = {
  phone: 'read', summary: 'The phone is fine.',
  findings: [{ ok: true, summary: 'Battery at 92%' }, { ok: false, summary: 'Storage almost full' }]
};

test('seen, then read: opened, phone_seen, checking, done, and nothing after', async () => {
  ipc.answers.phone_check = { phone: 'none', summary: 'No phone' };
  const c = check({ id: 'L1', platform: 'android' });
  c.start();
  await flush();
  expect(c.seen).toBe('');
  ipc.answers.phone_check = { phone: 'seen', summary: 'Unlock the phone' };
  await tick();
  expect(c.seen).toBe('Unlock the phone');
  await tick();
  ipc.answers.phone_check = read;
  await tick();
  expect(c.result).toEqual(read);
  expect(c.running).toBe(false);
  expect(reports()).toEqual(['opened', 'phone_seen', 'checking', 'done']);
  const done = ipc.calls.filter((c) => c.cmd === 'link_report').at(-1)?.args.report;
  expect(done).toEqual({ id: 'L1', state: 'done', summary: 'The phone is fine.', findings: ['Storage almost full', 'Battery at 92%'] });
  c.again();
  await flush();
  c.close();
  await flush();
  expect(reports()).toHaveLength(4);
});

test('closing before a result sends failed once; without a link nothing is reported', async () => {
  ipc.answers.phone_check = { phone: 'none' };
  const c = check({ id: 'L2', platform: 'android' });
  c.start();
  await flush();
  c.close();
  c.close();
  await flush();
  expect(reports()).toEqual(['opened', 'failed']);
  expect(timers).toHaveLength(1);
  timers[0].fn();
  await flush();
  expect(ipc.calls.filter((c) => c.cmd === 'phone_check')).toHaveLength(1);

  ipc.calls = [];
  const tile = check(null);
  expect(tile.platform).toBe('android');
  tile.start();
  await flush();
  tile.close();
  expect(ipc.names()).toEqual(['phone_check']);
});

test('an iPhone on Windows ends at once with the Mac text, and is not polled', async () => {
  const c = check({ id: 'L3', platform: 'ios' });
  c.start();
  await flush();
  expect(c.macOnly).toBe(true);
  expect(ipc.calls).toEqual([{ cmd: 'link_report', args: { report: { id: 'L3', state: 'failed', summary: 'An iPhone can only be checked from a Mac.' } } }]);
  c.close();
  await flush();
  expect(ipc.calls).toHaveLength(1);
});

test('a link closed from the phone closes the screen while there is no result', async () => {
  ipc.answers.phone_check = { phone: 'seen', summary: 'Locked' };
  ipc.answers.link_report = (args: Record<string, unknown>) => ((args.report as { state: string }).state === 'phone_seen' ? { error: 'closed' } : {});
  const c = check({ id: 'L4', platform: 'android' });
  c.start();
  await flush();
  expect(closed).toBe(1);
  expect(c.running).toBe(false);
  c.close();
  await flush();
  expect(reports()).toEqual(['opened', 'phone_seen']);
});
