import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { MockIpc } from './mockipc';
import { SignInFlow, SIGN_IN_FLOW_MS } from './signin.svelte';

let ipc: MockIpc;
let visible: Array<() => void>;
let successes: number;

function flow() {
  return new SignInFlow({
    now: () => Date.now(),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    onVisible: (fn) => {
      visible.push(fn);
      return () => visible.splice(visible.indexOf(fn), 1);
    },
    onSuccess: () => successes++
  });
}
const polls = () => ipc.calls.filter((c) => c.cmd === 'sign_in_poll').length;

beforeEach(() => {
  vi.useFakeTimers();
  ipc = new MockIpc();
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  ipc.answers = { sign_in: { flow: 'f1', url: 'https://api.tinkerly.app/auth/device?flow=f1' }, sign_in_poll: { status: 'pending' } };
  visible = [];
  successes = 0;
});
afterEach(() => {
  vi.useRealTimers();
  delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__;
});

describe('signing in', () => {
  test('opens the address, polls every two seconds, and is done', async () => {
    const f = flow();
    void f.press(false, 'de');
    await vi.advanceTimersByTimeAsync(0);
    expect(f.state).toBe('wait');
    expect(ipc.calls.slice(0, 2)).toEqual([
      { cmd: 'sign_in', args: { lang: 'de' } },
      { cmd: 'plugin:opener|open_url', args: { url: 'https://api.tinkerly.app/auth/device?flow=f1' } }
    ]);
    await vi.advanceTimersByTimeAsync(1999);
    expect(polls()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(polls()).toBe(1);
    ipc.answers.sign_in_poll = { error: 'unreachable' };
    await vi.advanceTimersByTimeAsync(2000);
    expect(f.state).toBe('wait');
    ipc.answers.sign_in_poll = { status: 'done' };
    await vi.advanceTimersByTimeAsync(2000);
    expect([f.state, successes, polls()]).toEqual(['idle', 1, 3]);
    expect(ipc.calls.find((c) => c.cmd === 'sign_in_poll')?.args).toEqual({ flow: 'f1' });
  });

  test('coming back from the browser polls at once', async () => {
    const f = flow();
    void f.press(false, 'en');
    await vi.advanceTimersByTimeAsync(1000);
    expect(polls()).toBe(0);
    visible.forEach((fn) => fn());
    await vi.advanceTimersByTimeAsync(0);
    expect(polls()).toBe(1);
    expect(visible).toHaveLength(1);
  });

  test.each([
    ['another status', { status: 'expired' }, 2000],
    ['ten minutes without an answer', { status: 'pending' }, SIGN_IN_FLOW_MS]
  ])('expires: %s', async (_name, answer, after) => {
    ipc.answers.sign_in_poll = answer;
    const f = flow();
    void f.press(false, 'en');
    await vi.advanceTimersByTimeAsync(after - 1);
    expect(f.state).toBe('wait');
    await vi.advanceTimersByTimeAsync(1);
    expect(f.state).toBe('expired');
    expect(polls()).toBe(after / 2000 - (after > 2000 ? 1 : 0));
  });

  test('an unreachable core or an error answer: unreachable; another account signs out first', async () => {
    ipc.failures = { sign_in: 'service closed the connection' };
    const f = flow();
    await f.press(true, 'en');
    expect(f.state).toBe('unreachable');
    expect(ipc.names()).toEqual(['sign_out', 'sign_in']);
    delete ipc.failures.sign_in;
    ipc.answers.sign_in = { error: 'limit' };
    await f.press(false, 'en');
    expect(f.state).toBe('unreachable');
  });

  test('cancel, then sign in again: an answer of the first flow changes nothing', async () => {
    const f = flow();
    let answerFirst: (v: unknown) => void = () => {};
    const real = ipc.invoke.bind(ipc);
    ipc.invoke = async (cmd, args) => {
      if (cmd === 'sign_in_poll' && (args as { flow: string }).flow === 'f1') {
        ipc.calls.push({ cmd, args: args ?? {} });
        return new Promise((r) => (answerFirst = r));
      }
      return real(cmd, args);
    };
    void f.press(false, 'en');
    await vi.advanceTimersByTimeAsync(2000);
    f.cancel();
    expect(f.state).toBe('idle');
    ipc.answers.sign_in = { flow: 'f2', url: 'https://api.tinkerly.app/auth/device?flow=f2' };
    void f.press(false, 'en');
    await vi.advanceTimersByTimeAsync(0);
    answerFirst({ status: 'done' });
    await vi.advanceTimersByTimeAsync(0);
    expect([f.state, successes]).toEqual(['wait', 0]);
    f.destroy();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ipc.calls.filter((c) => c.cmd === 'sign_in_poll' && (c.args as { flow: string }).flow === 'f2')).toHaveLength(0);
  });
});
