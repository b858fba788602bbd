// Rules of the chat page: what a run turn shows, which reply chips it offers, the open question of the
// reply field, when a queued message may leave, and what a problem report about the chat covers.
import { secretKind } from './osname';
import { isObj, objects, question, text, texts, type Json } from './runrules';

/** What the chat needs of a run: its parameters, its state and what it answered. */
export interface ChatRun {
  readonly params: Json;
  readonly result: Json | undefined;
  readonly active: boolean;
  readonly calm: boolean;
  readonly undo: 'idle' | 'busy' | 'done';
}

export type Turn<R extends ChatRun = ChatRun> =
  | { kind: 'user'; text: string }
  | { kind: 'assistant'; text: string }
  | { kind: 'prior'; result: Json }
  | { kind: 'run'; run: R };

export type QueuedMessage = { id: number; text: string };

/** How an answered run turn reads: the modes that pick its blocks. */
export function answeredView(run: ChatRun) {
  const o = run.result ?? {};
  const status = text(o.status);
  const q = question(run.result);
  const steps = texts(o.steps_for_user);
  const stepsMode = status === 'needs_user' && !q && !run.calm && steps.length > 0;
  const confirm = status === 'needs_user' && !!q && q.kind.startsWith('confirm_') && !run.calm;
  const settled = confirm || (status === 'fixed' && !run.calm);
  return { status, question: q && !run.calm ? q : null, steps, stepsMode, confirm, settled };
}

/** The category that decides the chips: the result's own, since every chat run is sent as freeform. */
const resultCategory = (run: ChatRun) => text(run.result?.category) || text(run.params.category);

export type Chip = 'worksSteps' | 'works' | 'noHelp' | 'cantFind' | 'checkAgain' | 'restart' | 'tryAgain' | 'saveReport';

/** The reply chips under an answered run turn, in their order; only the last run turn has them. */
export function replyChips(run: ChatRun, isLast: boolean, phone: boolean): Chip[] {
  const o = run.result;
  if (!o || !isLast) return [];
  const view = answeredView(run);
  if (view.question) return [];
  const hasContent = [o.findings, o.actions, o.steps_for_user, o.tips].some((v) => Array.isArray(v) && v.length > 0);
  if (!hasContent) return [];
  const { status, stepsMode } = view;
  const category = resultCategory(run);
  const stepsOffered = view.steps.length > 0 && !run.calm && status !== 'needs_reboot' && run.undo !== 'done';
  const chips: Chip[] = [];
  if (stepsOffered) {
    if (category !== 'info') {
      chips.push('worksSteps');
      if (!phone) chips.push('noHelp');
    }
    chips.push('cantFind');
  }
  if (category === 'info' && status !== 'failed') {
    // an answer to a question about the computer: nothing to confirm
  } else if ((status === 'fixed' || status === 'healthy') && !stepsOffered) {
    chips.push('works');
  } else if (status === 'not_your_fault' || stepsMode) {
    if (!(phone && stepsOffered)) chips.push('checkAgain');
    if (stepsMode && !stepsOffered) chips.push('works');
  } else if (status === 'needs_reboot' && !run.calm) {
    chips.push('restart');
  } else if (status === 'failed' && !run.calm) {
    chips.push('tryAgain');
  }
  if (!phone) chips.push('saveReport');
  return chips;
}

export function lastRunTurn<R extends ChatRun>(turns: readonly Turn<R>[]): R | null {
  for (let i = turns.length - 1; i >= 0; i--) {
    const turn = turns[i];
    if (turn.kind === 'run') return turn.run;
  }
  return null;
}

/** The question the reply field answers: a text question of the last run turn (not a confirmation, no options). */
export function openQuestion(turns: readonly Turn[]): { run: ChatRun; kind: string; prompt: string; masked: boolean } | null {
  const run = lastRunTurn(turns);
  const q = run ? answeredView(run).question : null;
  if (!run || !q || q.kind.startsWith('confirm_') || q.options.length > 0) return null;
  return { run, kind: q.kind, prompt: q.prompt, masked: secretKind(q.kind) };
}

// Kept apart: the shell's start needs only this rule, not the rest of the chat's.
export { queueMayLeave } from './chatqueue';

export type ReplyAction = 'answer' | 'queue' | 'send' | 'none';

/**
 * What "Send" does with the field's text. What is typed into a hidden field is a secret: it only ever answers
 * its question and is never queued, so it can't turn up later as a visible chat message.
 */
export function replyAction(typed: string, question: { masked: boolean } | null, runActive: boolean): ReplyAction {
  if (typed.trim() === '') return 'none';
  if (question && !runActive) return 'answer';
  if (question?.masked) return 'none';
  return runActive ? 'queue' : 'send';
}

/** The reply field's placeholder. */
export function replyPlaceholder(turns: readonly Turn[], runActive: boolean, phone: boolean): 'answer' | 'notSolved' | 'plain' {
  if (openQuestion(turns)) return 'answer';
  const o = lastRunTurn(turns)?.result;
  const unsolved = !!o && (objects(o.findings).length > 0 || (phone && texts(o.steps_for_user).length > 0));
  return unsolved && !runActive ? 'notSolved' : 'plain';
}

export type ReportSubject = { runIds: string[]; conversationId: string | null; messages: string[] };

/** A chat's report covers every answered run and every earlier result in it, and what the user wrote. */
export function chatReportSubject(turns: readonly Turn[], conversationId: string): ReportSubject {
  const runIds: string[] = [];
  const messages: string[] = [];
  for (const turn of turns) {
    if (turn.kind === 'user') messages.push(turn.text);
    const result = turn.kind === 'run' ? turn.run.result : turn.kind === 'prior' ? turn.result : undefined;
    const id = text(result?.run_id);
    if (id) runIds.push(id);
  }
  return { runIds, conversationId: conversationId || null, messages };
}

/** The found items a recover question lists. */
export const findsOf = (result: Json | undefined) => objects(isObj(result?.needs_user) ? result.needs_user.finds : undefined);
