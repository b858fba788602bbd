// What the chat page's buttons do: send or queue the reply field, the chips under a run turn, undo in a turn.
import { core } from './commands';
import { tableFor } from './i18n';
import type { Shell } from './shell.svelte';
import { answerQuestion, undoRun, type RunState } from './run.svelte';
import { openQuestion, replyAction } from './chatrules';
import { text } from './runrules';

/** "Send": answers the open question, waits in the queue while a run is busy, or starts a chat run. */
export function sendReply(shell: Shell, voiceClear: () => void): void {
  const typed = shell.chatDraft;
  const question = openQuestion(shell.turns);
  const action = replyAction(typed, question, !!shell.activeRun?.active);
  if (action === 'none') return;
  shell.chatDraft = '';
  voiceClear();
  // A secret is sent exactly as typed; blanks may belong to it.
  if (action === 'answer' && question) void answerQuestion(shell, question.run as RunState, question.kind, question.masked ? typed : typed.trim(), true);
  else if (action === 'queue') shell.queueMessage(typed.trim());
  else shell.sendChatText(typed.trim(), false);
}

/** The works chip: the user says it works now; the assistant is glad, in the language of the answer. */
export function saysItWorks(shell: Shell, run: RunState): void {
  const t = tableFor(run.result, shell.t);
  const order = run.result?.order === true;
  core.chatEvent(shell.conversationId, 'done', null);
  shell.turns.push({ kind: 'user', text: order ? t.orderWorks : t.chatWorks });
  shell.turns.push({ kind: 'assistant', text: order ? t.orderGlad : t.chatGlad });
}

/** "Try again" and "Check again": the same request once more, without the earlier answer. */
export function retry(shell: Shell, run: RunState): void {
  const { answer: _a, ...params } = run.params;
  void _a;
  void shell.startRun(params, true);
}

/** Opens a result's details in the history, and tells the service the user looked. */
export function openDetails(shell: Shell, run: RunState): void {
  const id = text(run.result?.run_id);
  core.chatEvent(shell.conversationId, 'details', id || null);
  shell.openHistoryFor(id);
}

/** Undo inside the chat: the outcome reads as the assistant's turn. */
export async function undoInChat(shell: Shell, run: RunState): Promise<void> {
  const t = tableFor(run.result, shell.t);
  await undoRun(shell, run);
  if (run.undo === 'done') shell.turns.push({ kind: 'assistant', text: t.undone });
  else if (run.note === t.undoFailed) shell.turns.push({ kind: 'assistant', text: t.undoFailed });
  else if (run.note) shell.turns.push({ kind: 'assistant', text: run.note });
}
