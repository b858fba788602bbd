import { afterEach, beforeEach, expect, test } from 'vitest';
import { MockIpc } from './mockipc';
import { COMMENT_LIMIT, fetchPreview, previewText, runReportSubject, sendOutcome, sendReport } from './problemreport';

let ipc: MockIpc;
beforeEach(() => {
  ipc = new MockIpc();
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__;
});

test.each<[unknown, string]>([
  [{}, 'sent'],
  [null, 'sent'],
  [{ error: null }, 'sent'],
  [{ error: false }, 'sent'],
  [{ error: 0 }, 'sent'],
  [{ error: '' }, 'sent'],
  [{ error: 'rate_limited' }, 'rate_limited'],
  [{ error: 'offline' }, 'failed'],
  [{ error: true }, 'failed'],
  [{ error: { code: 1 } }, 'failed']
])('send answered %j is %s', (answer, state) => {
  expect(sendOutcome(answer)).toBe(state);
});

test('preview and send carry the subject; the preview shows the comment as typed, cut at the limit', async () => {
  const subject = { runIds: ['r0', 'r1'], conversationId: 'c1', messages: ['hi'] };
  ipc.answers.report_problem = (a: Record<string, unknown>) => (a.send ? { error: 'rate_limited' } : { comment: '', system: { os: 'Windows 11' } });
  const preview = await fetchPreview(subject);
  expect(await sendReport(subject, 'x'.repeat(1200))).toBe('rate_limited');
  expect(ipc.calls.map((c) => c.args)).toEqual([
    { runIds: ['r0', 'r1'], conversationId: 'c1', messages: ['hi'], comment: '', send: false },
    { runIds: ['r0', 'r1'], conversationId: 'c1', messages: ['hi'], comment: 'x'.repeat(COMMENT_LIMIT), send: true }
  ]);
  expect(previewText(preview!, 'It "broke"')).toBe('{\n  "comment": "It \\"broke\\"",\n  "system": {\n    "os": "Windows 11"\n  }\n}');
  expect(runReportSubject('r9')).toEqual({ runIds: ['r9'], conversationId: null, messages: [] });
});

test('a failed or unreadable preview, and a rejected send, read as failures', async () => {
  ipc.answers.report_problem = 'not an object';
  expect(await fetchPreview(runReportSubject('r1'))).toBeNull();
  ipc.failures.report_problem = 'service closed the connection';
  expect(await fetchPreview(runReportSubject('r1'))).toBeNull();
  expect(await sendReport(runReportSubject('r1'), '')).toBe('failed');
});
