// What the first frame reads of a run result: the readers of its JSON values, its outcome and its time.
import type { Strings } from './i18n';

export type Json = Record<string, unknown>;

export const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
export const text = (v: unknown): string => (typeof v === 'string' ? v : '');
export const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
export const objects = (v: unknown): Json[] => list(v).filter(isObj);
export const texts = (v: unknown): string[] => list(v).filter((x): x is string => typeof x === 'string');

/** What history and reports call the end of a run. */
export function outcomeOf(result: Json): string {
  if (result.stopped === true) return 'stopped';
  const actions = objects(result.actions);
  if (actions.some((a) => a.status === 'rolled_back') && !actions.some((a) => a.status === 'applied') && result.status !== 'failed')
    return 'undone';
  return text(result.status);
}

/** The run's time, from the fixed-width UTC stamp that starts its id. */
export function runDate(runId: string): Date | null {
  const d = new Date(runId.slice(0, 20));
  return Number.isNaN(d.getTime()) ? null : d;
}

/** "Today 09:15", "Yesterday 18:02", else short weekday, day and short month. */
export function shortWhen(runId: string, now: Date, t: Strings): string {
  const d = runDate(runId);
  if (!d) return '';
  const day = (x: Date) => new Date(x.getFullYear(), x.getMonth(), x.getDate()).getTime();
  const diff = Math.round((day(now) - day(d)) / 86_400_000);
  const time = new Intl.DateTimeFormat(t.locale, { hour: '2-digit', minute: '2-digit' }).format(d);
  if (diff === 0) return t.today + ' ' + time;
  if (diff === 1) return t.yesterday + ' ' + time;
  return new Intl.DateTimeFormat(t.locale, { weekday: 'short', day: 'numeric', month: 'short' }).format(d);
}

export function fullWhen(runId: string, t: Strings): string {
  const d = runDate(runId);
  return d ? new Intl.DateTimeFormat(t.locale, { dateStyle: 'full', timeStyle: 'short' }).format(d) : '';
}
