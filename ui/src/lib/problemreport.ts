// "Report a problem": what the maker is sent about some runs, shown to the user before it goes.
import { core } from './commands';
import { isObj, type Json } from './runrules';
import type { ReportSubject } from './chatrules';

export const COMMENT_LIMIT = 1000;
export type ReportState = 'idle' | 'sending' | 'sent' | 'failed' | 'rate_limited';

/** The subject of a report about one run of the history. */
export const runReportSubject = (runId: string): ReportSubject => ({ runIds: [runId], conversationId: null, messages: [] });

const args = (s: ReportSubject, comment: string, send: boolean) => ({
  runIds: [...s.runIds],
  conversationId: s.conversationId,
  messages: [...s.messages],
  comment: comment.slice(0, COMMENT_LIMIT),
  send
});

/** What sending would deliver; anything but an object is no preview. */
export async function fetchPreview(s: ReportSubject): Promise<Json | null> {
  try {
    const preview = await core.reportProblem(args(s, '', false));
    return isObj(preview) ? preview : null;
  } catch {
    return null;
  }
}

/** Sends the report; the answer says whether it went, or why not. */
export async function sendReport(s: ReportSubject, comment: string): Promise<ReportState> {
  try {
    return sendOutcome(await core.reportProblem(args(s, comment, true)));
  } catch {
    return 'failed';
  }
}

export function sendOutcome(answer: unknown): ReportState {
  const error = isObj(answer) ? answer.error : undefined;
  if (error === 'rate_limited') return 'rate_limited';
  return error === undefined || error === null || error === false || error === 0 || error === '' ? 'sent' : 'failed';
}

/** The preview as the user reads it: the service's payload with the comment typed so far. */
export function previewText(preview: Json, comment: string): string {
  return JSON.stringify({ ...preview, comment: comment.slice(0, COMMENT_LIMIT) }, null, 2);
}
