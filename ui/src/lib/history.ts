// Ordering of recorded runs: the id starts with the run's UTC time, so newest first is the id descending.
import { text, type Json } from './runbasics';

export function newestFirst(runs: Json[]): Json[] {
  return [...runs].sort((a, b) => (text(a.run_id) < text(b.run_id) ? 1 : text(a.run_id) > text(b.run_id) ? -1 : 0));
}

export const recentRuns = (runs: Json[], n: number) => newestFirst(runs).slice(0, n);

/** What an undo from the history page does to its entry: only a note for a new question, else the undone actions. */
export function undoneEntry(entry: Json, answer: unknown): { actions?: Json[]; note: 'summary' | 'undone'; summary?: string } {
  const a = answer && typeof answer === 'object' && !Array.isArray(answer) ? (answer as Json) : {};
  if (a.status === 'needs_user') return { note: 'summary', summary: text(a.summary) };
  if (Array.isArray(a.actions)) return { actions: a.actions as Json[], note: 'undone' };
  const actions = (Array.isArray(entry.actions) ? (entry.actions as Json[]) : []).map((x) =>
    x.status === 'applied' ? { ...x, status: 'rolled_back' } : x
  );
  return { actions, note: 'undone' };
}

/** The account's reset day ("2026-04-01") at local midnight, as day and short month. */
export function resetDay(resets: unknown, locale: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text(resets));
  if (!m) return text(resets);
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short' }).format(d);
}
