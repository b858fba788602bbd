// One started run as the page follows it, and the operations that start, stop, answer and undo runs.
import { core } from './commands';
import { categoryTexts, tableFor } from './i18n';
import { KEYS } from './storage';
import type { Shell } from './shell.svelte';
import { fileName, saveRunReport } from './report';
import {
  answerDisplay, answerParams, applied, changes, declinedOf, isCalm, isObj, measuredSpeed, question, routerLoginOutcome, text,
  toneOf, undoable, type Json, type Row, type Tone
} from './runrules';

export const LONG_RUN_MS = 30_000;

export class RunState {
  readonly params: Json;
  readonly inChat: boolean;
  readonly phone: boolean;
  seq = 0;
  steps = $state<string[]>([]);
  step = $state('');
  pct = $state<number | undefined>(undefined);
  result = $state<Json | undefined>(undefined);
  error = $state(false);
  stopped = $state(false);
  longRun = $state(false);
  note = $state('');
  saved = $state('');
  undo = $state<'idle' | 'busy' | 'done'>('idle');
  speedBefore: number | undefined = undefined;

  constructor(params: Json, inChat: boolean, phone = false) {
    this.params = params;
    this.inChat = inChat;
    this.phone = phone;
  }

  get category(): string {
    return text(this.params.category);
  }
  get active(): boolean {
    return !this.result && !this.error && !this.stopped;
  }
  get declined(): string | null {
    return declinedOf(this.params);
  }
  get calm(): boolean {
    return isCalm(this.params, this.result);
  }
  get applied(): Json[] {
    return applied(this.result);
  }
  get changes(): Json[] {
    return changes(this.result);
  }
  get canUndo(): boolean {
    return this.undo !== 'done' && undoable(this.result, this.phone);
  }
  get tone(): Tone {
    return toneOf({ params: this.params, result: this.result, error: this.error, undone: this.undo === 'done' });
  }
  get good(): boolean {
    return this.tone === 'ok' || this.tone === 'calm';
  }
  get progressRows(): Row[] {
    const rows: Row[] = this.steps.map((s) => ({ state: 'ok', text: s }));
    if (this.step) rows.push({ state: 'wait', text: this.step });
    return rows;
  }

  /** A progress message: the step in hand is done, the new one is under way. */
  progress(m: unknown): void {
    if (!this.active || !isObj(m)) return;
    if (this.step) this.steps.push(this.step);
    this.step = text(m.step);
    this.pct = typeof m.pct === 'number' ? m.pct : undefined;
  }
  finishSteps(): void {
    if (this.step) this.steps.push(this.step);
    this.step = '';
  }
}

// The last download speed measured in this page life.
let lastSpeed: number | undefined;
export function resetSpeedMemory(): void {
  lastSpeed = undefined;
}

/**
 * Starts a run, or does nothing while another one is active. Resolves when the run has settled. A run the page
 * starts by itself (`background`: the next repair of the first check) leaves the user where they are while they
 * type into a field; it shows once they go to its page.
 */
export async function startRun(shell: Shell, params: Json, inChat?: boolean, displayText?: string, background = false): Promise<RunState | null> {
  if (shell.activeRun?.active) return null;
  const chat = inChat ?? params.category === 'freeform';
  const run = new RunState(params, chat, shell.deps.phone);
  const stay = background && shell.typing;
  if (chat) {
    if (displayText) shell.turns.push({ kind: 'user', text: displayText });
    shell.turns.push({ kind: 'run', run });
    // Starting a run, here or on the fix page, counts as the user's own page change.
    if (shell.page !== 'chat' && !stay) shell.goToPage('chat');
  } else {
    shell.runView = run;
    shell.answerField = { text: '', show: false };
    if (!stay) {
      shell.recoverOpen = false;
      shell.phoneView = null;
      if (shell.page !== 'fix') shell.goToPage('fix');
      if (background) shell.focusPaneIfFree();
      else shell.focusPane();
    }
  }
  shell.activeRun = run;
  shell.banner = null;
  const seq = shell.runSeq.next();
  run.seq = seq;
  const { setTimeout: later, clearTimeout: cancelLater } = shell.timers;
  const timer = later(() => {
    if (run.active) run.longRun = true;
  }, LONG_RUN_MS);
  try {
    const answer = await core.run(params, (m) => {
      if (shell.runSeq.isCurrent(seq)) run.progress(m);
    });
    if (shell.runSeq.isCurrent(seq)) settleAnswer(shell, run, isObj(answer) ? answer : {});
  } catch {
    if (shell.runSeq.isCurrent(seq)) {
      run.finishSteps();
      run.error = true;
      focusEnded(shell, run);
    }
  } finally {
    cancelLater(timer);
    if (shell.activeRun === run) shell.activeRun = null;
    if (chat && run.result?.status === 'failed') void shell.refreshStatusLight();
    shell.sendNextQueued();
  }
  return run;
}

function settleAnswer(shell: Shell, run: RunState, result: Json): void {
  run.finishSteps();
  const speed = measuredSpeed(result);
  if (speed !== undefined) {
    run.speedBefore = lastSpeed;
    lastSpeed = speed;
  }
  run.result = result;
  if (result.status === 'fixed' || result.status === 'healthy') shell.flagged = shell.flagged.filter((f) => f.category !== run.category);
  shell.lastCheckAt = shell.deps.now();
  if (!shell.deps.visible()) shell.notifyUser(categoryTexts(run.category, shell.t).label, text(result.summary));
  void shell.refreshHistory();
  focusEnded(shell, run);
}

// The end of a run is not the user's doing: the run view's heading takes the focus only when the view is on
// screen and nothing else holds the focus (the user may have gone on to type elsewhere meanwhile).
function focusEnded(shell: Shell, run: RunState): void {
  if (!run.inChat && shell.showsRunView(run)) shell.focusPaneIfFree();
}

export function stopRun(shell: Shell): void {
  const run = shell.activeRun;
  if (!run?.active) return;
  shell.runSeq.invalidate();
  void core.cancel();
  run.stopped = true;
  run.finishSteps();
  if (shell.runView === run) {
    shell.runView = null;
    shell.banner = { tone: 'calm', text: shell.t.stopped };
  }
  shell.activeRun = null;
  shell.sendNextQueued();
}

export async function answerQuestion(shell: Shell, run: RunState, kind: string, value: string, inChat: boolean, label?: string): Promise<void> {
  const result = run.result;
  if (!result) return;
  const q = question(result);
  const t = shell.t;
  if (kind === 'router_password') {
    shell.turns.push({ kind: 'user', text: t.chatSecret });
    let answer: unknown = null;
    if (q?.router) {
      try {
        answer = await core.routerLogin(text(q.router.app), text(q.router.page), value);
      } catch {
        answer = null;
      }
    }
    const outcome = routerLoginOutcome(answer);
    if (outcome === 'loggedIn') shell.sendChatText(t.router.loggedIn, false);
    // Busy: the password never reached the router, so it must not read as refused.
    else shell.turns.push({ kind: 'assistant', text: outcome === 'busy' ? t.busy : t.router.wrong });
    return;
  }
  if (kind === 'confirm_router_continue') {
    shell.sendChatText(value === 'yes' ? t.router.typed : t.router.cancel, false);
    return;
  }
  if (kind === 'confirm_ui' && value === 'yes') {
    const s = await core.a11yStatus();
    // Without a way to ask for the permission here, a permission still missing counts as a no.
    if (isObj(s) && s.needed === true && s.trusted !== true) value = 'no';
  }
  const display = answerDisplay(kind, value, label, q?.finds ?? [], t);
  await startRun(shell, answerParams(run.params, result, kind, value), inChat, display);
}

/** "Not what you needed? Tell Tinkerly": the assistant looks further, in a new conversation. */
export function escalateRun(shell: Shell, run: RunState): void {
  shell.deps.store.set(KEYS.tellUsed, '1');
  shell.tellUsed = true;
  if (!shell.online && shell.signInWanted) {
    shell.requestSignIn(() => escalateRun(shell, run));
    return;
  }
  if (shell.online) {
    shell.newConversation(run.result);
    const t = shell.t;
    void startRun(
      shell,
      { category: 'freeform', text: text(run.params.text), escalate: true, run_id: text(run.result?.run_id), conversation_id: shell.conversationId },
      true,
      run.result?.order === true ? t.orderStill : t.chatStill
    );
    return;
  }
  run.saved = '';
  run.note = shell.limitNote || (shell.assistant === 'not_set_up' ? shell.t.stillNotSetUp : shell.t.stillOffline);
}

/** "Do it for me": the assistant carries out the steps the run left to the user. */
export function startAssist(shell: Shell, run: RunState): void {
  // After signing in the status may still ask for it until the service catches up: the sign-in itself is the answer.
  if (shell.signInWanted) shell.requestSignIn(() => assist(shell, run));
  else assist(shell, run);
}

function assist(shell: Shell, run: RunState): void {
  shell.newConversation(run.result);
  const doIt = shell.t.assistDo;
  void startRun(
    shell,
    { category: 'freeform', text: doIt, assist: true, run_id: text(run.result?.run_id), conversation_id: shell.conversationId },
    true,
    doIt
  );
}

export async function undoRun(shell: Shell, run: RunState): Promise<void> {
  const result = run.result;
  if (!result || run.undo === 'busy') return;
  run.undo = 'busy';
  try {
    const a = await core.rollback(text(result.run_id), typeof result.language === 'string' ? result.language : null);
    const answer = isObj(a) ? a : {};
    if (answer.status === 'needs_user' && isObj(answer.needs_user)) {
      run.result = answer;
      run.undo = 'idle';
      return;
    }
    if (Array.isArray(answer.actions)) run.result = answer;
    run.undo = 'done';
    run.saved = '';
    run.note = tableFor(result, shell.t).undone;
    void shell.refreshHistory();
  } catch {
    run.undo = 'idle';
    run.saved = '';
    run.note = tableFor(result, shell.t).undoFailed;
  }
}

export async function restartComputer(shell: Shell, run: RunState): Promise<void> {
  try {
    await core.restart();
  } catch {
    run.saved = '';
    run.note = shell.t.restartFailed;
  }
}

export async function saveReport(shell: Shell, run: RunState): Promise<void> {
  if (!run.result) return;
  try {
    const path = await saveRunReport(run.result, shell.lang, shell.t);
    run.saved = path;
    run.note = shell.t.savedTo(fileName(path));
  } catch {
    run.saved = '';
    run.note = shell.t.saveFailed;
  }
}

