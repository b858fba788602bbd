import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { MockIpc } from './mockipc';
import { Shell } from './shell.svelte';
import { memoryStore } from './storage';
import { runCode } from './deferred.svelte';
import { RunState, escalateRun, stopRun } from './run.svelte';
import { chatReportSubject, openQuestion, queueMayLeave, replyAction, replyChips, replyPlaceholder, type ChatRun, type Turn } from './chatrules';
import { openDetails, retry, saysItWorks, sendReply, undoInChat } from './chat.svelte';
import { secretKind } from './osname';
import { loadTable } from './i18n';
import type { Json } from './runrules';

let ipc: MockIpc;
let uuids = 0;
const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
  await new Promise((r) => setTimeout(r, 0));
};
function makeShell() {
  return new Shell({
    store: memoryStore({ 'tinkerly.tourSeen': '1' }),
    now: () => 0,
    setInterval: () => 0,
    clearInterval: () => {},
    setTimeout: () => 0,
    clearTimeout: () => {},
    browserLanguages: ['en-GB'],
    os: 'windows',
    phone: false,
    visible: () => true,
    prefersDark: () => false,
    reducedMotion: () => false,
    uuid: () => 'c' + ++uuids
  });
}
/** Run answers the test releases one by one, with the progress channel each call passed. */
function heldRuns() {
  const calls: Array<{ params: Json; channel: { onmessage: (m: unknown) => void }; resolve: (v: unknown) => void }> = [];
  ipc.answers.run = (args: Json) =>
    new Promise((resolve) => calls.push({ params: args.params as Json, channel: args.onProgress as never, resolve }));
  return calls;
}
const runParams = () => ipc.calls.filter((c) => c.cmd === 'run').map((c) => c.args.params as Json);

// The page loads the run code right after start; a message sent later starts its run at once.
beforeAll(() => runCode.load());
beforeEach(() => {
  ipc = new MockIpc();
  uuids = 0;
  (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  ipc.answers = { status: { online: true, assistant: 'ready', flagged: [] }, history: [] };
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__;
});

/** A finished run as the chat rules see it. */
const answered = (result: Json, over: Partial<ChatRun> = {}): ChatRun => ({
  params: { category: 'freeform', text: 'x' }, result, active: false, calm: false, undo: 'idle', ...over
});
const finding = [{ id: 'a', ok: false, summary: 'Broken' }];
const steps = ['Open Settings.', 'Turn it on.'];

describe('reply chips', () => {
  test.each<[string, Json, Partial<ChatRun>, boolean, string[]]>([
    ['fixed', { status: 'fixed', findings: finding }, {}, false, ['works', 'saveReport']],
    ['fixed for an order', { status: 'fixed', order: true, findings: finding }, {}, false, ['works', 'saveReport']],
    ['healthy on a phone', { status: 'healthy', tips: ['Restart it.'] }, {}, true, ['works']],
    ['steps offered, not in steps mode', { status: 'not_your_fault', steps_for_user: steps }, {}, false,
      ['worksSteps', 'noHelp', 'cantFind', 'checkAgain', 'saveReport']],
    ['steps mode', { status: 'needs_user', needs_user: null, steps_for_user: steps }, {}, false,
      ['worksSteps', 'noHelp', 'cantFind', 'checkAgain', 'saveReport']],
    ['steps mode on a phone', { status: 'needs_user', steps_for_user: steps }, {}, true, ['worksSteps', 'cantFind']],
    ['steps mode after undo', { status: 'needs_user', steps_for_user: steps }, { undo: 'done' }, false, ['checkAgain', 'works', 'saveReport']],
    ['info answer with steps', { status: 'healthy', category: 'info', steps_for_user: steps }, {}, false, ['cantFind', 'saveReport']],
    ['failed info answer', { status: 'failed', category: 'info', findings: finding }, {}, false, ['tryAgain', 'saveReport']],
    ['needs reboot', { status: 'needs_reboot', actions: [{ status: 'applied' }] }, {}, false, ['restart', 'saveReport']],
    ['needs reboot with steps: none offered', { status: 'needs_reboot', steps_for_user: steps }, {}, false, ['restart', 'saveReport']],
    ['failed', { status: 'failed', findings: finding }, {}, false, ['tryAgain', 'saveReport']],
    ['failed but calm', { status: 'failed', findings: finding }, { calm: true }, false, ['saveReport']],
    ['no content at all', { status: 'fixed', findings: [], actions: [] }, {}, false, []],
    ['an open question', { status: 'needs_user', needs_user: { kind: 'confirm_x', prompt: 'OK?' }, findings: finding }, {}, false, []]
  ])('%s', (_name, result, over, phone, chips) => {
    expect(replyChips(answered(result, over), true, phone)).toEqual(chips);
  });

  test('only the last run turn has chips', () => {
    expect(replyChips(answered({ status: 'fixed', findings: finding }), false, false)).toEqual([]);
  });
});

describe('the reply field', () => {
  const turn = (result: Json, over: Partial<ChatRun> = {}): Turn => ({ kind: 'run', run: answered(result, over) });
  const ask = (kind: string, extra: Json = {}) => turn({ status: 'needs_user', needs_user: { kind, prompt: 'Type it', ...extra } });

  test.each([
    ['wifi_password', true],
    ['printer_pin', true],
    ['pin', true],
    ['router_password', true],
    ['device_name', false]
  ])('a %s question hides what is typed: %s', (kind, masked) => {
    expect(secretKind(kind)).toBe(masked);
    expect(openQuestion([ask(kind)])?.masked).toBe(masked);
  });

  test('only a text question of the last run turn is open', () => {
    expect(openQuestion([ask('confirm_close')])).toBeNull();
    expect(openQuestion([ask('choose', { options: ['A', 'B'] })])).toBeNull();
    expect(openQuestion([ask('name'), turn({ status: 'fixed' })])).toBeNull();
    expect(openQuestion([ask('name', {}), { kind: 'user', text: 'hi' }])?.kind).toBe('name');
    expect(openQuestion([turn({ status: 'needs_user', needs_user: { kind: 'name' } }, { calm: true })])).toBeNull();
  });

  test.each<[string, string, boolean | null, boolean, string]>([
    ['blank text does nothing', '   ', null, false, 'none'],
    ['a message with nothing running', 'hi', null, false, 'send'],
    ['a message while a run is busy', 'hi', null, true, 'queue'],
    ['an answer with nothing running', 'Kitchen', false, false, 'answer'],
    ['an answer while a run is busy waits', 'Kitchen', false, true, 'queue'],
    ['a secret while a run is busy is never queued', 'hunter2', true, true, 'none'],
    ['a secret with nothing running answers', 'hunter2', true, false, 'answer']
  ])('%s', (_n, typed, masked, busy, action) => {
    expect(replyAction(typed, masked === null ? null : { masked }, busy)).toBe(action);
  });

  test('placeholder: the answer, "Still not solved?" after findings, else the plain one', () => {
    expect(replyPlaceholder([ask('name')], false, false)).toBe('answer');
    expect(replyPlaceholder([turn({ status: 'failed', findings: finding })], false, false)).toBe('notSolved');
    expect(replyPlaceholder([turn({ status: 'failed', findings: finding })], true, false)).toBe('plain');
    expect(replyPlaceholder([turn({ status: 'healthy', steps_for_user: steps })], false, true)).toBe('notSolved');
    expect(replyPlaceholder([turn({ status: 'healthy', steps_for_user: steps })], false, false)).toBe('plain');
  });
});

describe('the queue', () => {
  test.each<[string, Turn[], boolean, boolean, boolean]>([
    ['nothing holds it', [], false, true, true],
    ['a run is active', [], true, true, false],
    ['offline', [], false, false, false],
    ['an open question holds it', [{ kind: 'run', run: answered({ status: 'needs_user', needs_user: { kind: 'name' } }) }], false, true, false],
    ['steps for the user hold it too', [{ kind: 'run', run: answered({ status: 'needs_user', needs_user: null }) }], false, true, false],
    ['a declined question does not', [{ kind: 'run', run: answered({ status: 'needs_user' }, { calm: true }) }], false, true, true],
    ['an answered question does', [{ kind: 'run', run: answered({ status: 'needs_user' }) }, { kind: 'assistant', text: 'ok' }], false, true, true]
  ])('%s', (_n, turns, busy, online, leaves) => {
    expect(queueMayLeave(turns, busy, online)).toBe(leaves);
  });

  test('two messages typed during a fix-page run leave one per run end, in the same conversation', async () => {
    const shell = makeShell();
    const calls = heldRuns();
    void shell.startRun({ category: 'audio' }, false);
    for (const text of ['first', 'second']) {
      shell.chatDraft = text;
      sendReply(shell, () => {});
    }
    expect(shell.queue.map((m) => m.text)).toEqual(['first', 'second']);
    expect(new Set(shell.queue.map((m) => m.id)).size).toBe(2);
    calls[0].resolve({ status: 'healthy', summary: 'Fine' });
    await flush();
    expect(runParams().slice(1)).toEqual([{ category: 'freeform', text: 'first', conversation_id: 'c1' }]);
    expect(shell.queue.map((m) => m.text)).toEqual(['second']);
    calls[1].resolve({ status: 'healthy', summary: 'Answer', run_id: 'r1' });
    await flush();
    expect(runParams()[2]).toEqual({ category: 'freeform', text: 'second', conversation_id: 'c1' });
    expect(shell.queue).toEqual([]);
    expect(shell.turns.filter((t) => t.kind === 'user').map((t) => (t as { text: string }).text)).toEqual(['first', 'second']);
  });

  test('a password typed while a run is busy stays out of the queue and out of every turn', async () => {
    const shell = makeShell();
    const calls = heldRuns();
    void shell.sendChatText('wifi is broken', false);
    calls[0].resolve({ status: 'needs_user', run_id: 'r1', category: 'internet', needs_user: { kind: 'wifi_password', prompt: 'Password?' } });
    await flush();
    void shell.startRun({ category: 'audio' }, false);
    shell.chatDraft = 'hunter2';
    sendReply(shell, () => {});
    expect(shell.queue).toEqual([]);
    expect(shell.chatDraft).toBe('hunter2');
    calls[1].resolve({ status: 'healthy' });
    await flush();
    sendReply(shell, () => {});
    await flush();
    expect(runParams()[2]).toEqual({ category: 'internet', text: 'wifi is broken', conversation_id: 'c1', run_id: 'r1', answer: { wifi_password: 'hunter2' } });
    expect(JSON.stringify(shell.turns.filter((t) => t.kind !== 'run'))).not.toContain('hunter2');
    expect(chatReportSubject(shell.turns, shell.conversationId).messages).toEqual(['wifi is broken', '(hidden)']);
  });
});

describe('the conversation', () => {
  test('the id is renewed by a new chat, by the tell button and by assist; new chat forgets', async () => {
    const shell = makeShell();
    expect(shell.conversationId).toBe('c1');
    heldRuns();
    void shell.sendChatText('hello', false);
    shell.newChat();
    expect(shell.conversationId).toBe('c1');
    expect(ipc.names()).not.toContain('forget_chats');
    stopRun(shell);
    shell.queueMessage('later');
    shell.newChat();
    await flush();
    expect(shell.conversationId).toBe('c2');
    expect(shell.turns).toEqual([]);
    expect(shell.queue).toEqual([]);
    expect(ipc.names()).toContain('forget_chats');

    const earlier = new RunState({ category: 'printer', text: 'printer' }, false);
    earlier.result = { status: 'healthy', run_id: 'r0', tips: ['x'] };
    escalateRun(shell, earlier);
    expect(shell.conversationId).toBe('c3');
    expect(runParams().at(-1)).toEqual({ category: 'freeform', text: 'printer', escalate: true, run_id: 'r0', conversation_id: 'c3' });
    stopRun(shell);
    shell.startAssist(earlier);
    expect(shell.conversationId).toBe('c4');
  });

  test('the report covers every answered run and earlier result, and what the user wrote', () => {
    const run = (result?: Json): Turn => ({ kind: 'run', run: answered(result ?? {}, { result }) });
    const turns: Turn[] = [
      { kind: 'prior', result: { run_id: 'r0' } },
      { kind: 'user', text: 'still broken' },
      run({ run_id: 'r1' }),
      { kind: 'user', text: 'thanks' },
      { kind: 'assistant', text: 'Glad' },
      run(undefined)
    ];
    expect(chatReportSubject(turns, 'c9')).toEqual({ runIds: ['r0', 'r1'], conversationId: 'c9', messages: ['still broken', 'thanks'] });
  });

  test('the works chip tells the service and answers in the language of the result', async () => {
    await loadTable('de'); // as showing the turn does
    const shell = makeShell();
    const run = new RunState({ category: 'freeform' }, true);
    run.result = { status: 'fixed', language: 'de' };
    saysItWorks(shell, run);
    run.result = { status: 'fixed', order: true };
    saysItWorks(shell, run);
    await flush();
    expect(ipc.calls.filter((c) => c.cmd === 'chat_event').map((c) => c.args)).toEqual([
      { conversationId: 'c1', action: 'done', label: null },
      { conversationId: 'c1', action: 'done', label: null }
    ]);
    expect(shell.turns.map((t) => (t as { text: string }).text)).toEqual([
      'Jetzt geht es', 'Schön, dass es wieder funktioniert!', 'Thanks', 'Glad that was what you needed!'
    ]);
  });

  test('undo in the chat answers as the assistant; Details tells the service and opens the run in the history', async () => {
    await loadTable('it'); // as showing the turn does
    const shell = makeShell();
    const run = new RunState({ category: 'freeform' }, true);
    run.result = { status: 'fixed', run_id: 'r1', language: 'it', actions: [{ fix: 'unmute', status: 'applied', summary: 'Unmuted' }] };
    ipc.failures.rollback = 'service closed the connection';
    await undoInChat(shell, run);
    delete ipc.failures.rollback;
    ipc.answers.rollback = { status: 'fixed', run_id: 'r1', actions: [{ fix: 'unmute', status: 'rolled_back', summary: 'Unmuted' }] };
    await undoInChat(shell, run);
    expect(shell.turns.map((t) => (t as { text: string }).text)).toEqual([
      "Alcune modifiche non si sono potute annullare. Salva un resoconto e mostralo a qualcuno che possa aiutarti.",
      "Tutto ciò che Tinkerly aveva cambiato è stato ripristinato."
    ]);
    openDetails(shell, run);
    await flush();
    expect(ipc.calls.filter((c) => c.cmd === 'chat_event').map((c) => c.args)).toEqual([{ conversationId: 'c1', action: 'details', label: 'r1' }]);
    expect([shell.page, shell.historyFocus]).toEqual(['past', 'r1']);
  });

  test('try again sends the run once more without its answer, and shows no user turn', async () => {
    const shell = makeShell();
    ipc.answers.run = { status: 'failed' };
    const run = new RunState({ category: 'freeform', text: 'x', conversation_id: 'c1', run_id: 'r1', answer: { name: 'y' } }, true);
    retry(shell, run);
    await flush();
    expect(runParams()).toEqual([{ category: 'freeform', text: 'x', conversation_id: 'c1', run_id: 'r1' }]);
    expect(shell.turns.map((t) => t.kind)).toEqual(['run']);
  });

  test('progress after the answer, and after Stop, changes nothing', async () => {
    const shell = makeShell();
    const calls = heldRuns();
    void shell.sendChatText('one', false);
    calls[0].channel.onmessage({ step: 'Looking' });
    calls[0].resolve({ status: 'healthy', summary: 'Fine' });
    await flush();
    calls[0].channel.onmessage({ step: 'Late' });
    const first = (shell.turns[1] as { run: RunState }).run;
    expect([first.steps, first.step]).toEqual([['Looking'], '']);

    void shell.sendChatText('two', false);
    const second = shell.activeRun!;
    calls[1].channel.onmessage({ step: 'Reading' });
    stopRun(shell);
    calls[1].channel.onmessage({ step: 'After stop' });
    calls[1].resolve({ status: 'fixed' });
    await flush();
    expect([second.steps, second.step, second.result, second.stopped]).toEqual([['Reading'], '', undefined, true]);
  });
});

test('no component renders text as markup', () => {
  const sources = import.meta.glob<string>(['./components/*.svelte', '../routes/*.svelte'], { query: '?raw', import: 'default', eager: true });
  expect(Object.keys(sources).length).toBeGreaterThan(10);
  expect(Object.entries(sources).filter(([, src]) => src.includes('{@html')).map(([name]) => name)).toEqual([]);
});
