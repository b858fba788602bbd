// Ordering of recorded runs: the id starts with the run's UTC time, so newest first is the id descending.
import { text, type Json } from './runrules';

export function newestFirst(runs: Json[]): Json[] {
  return [...runs].sort((a, b) => (text(a.run_id) < text(b.run_id) ? 1 : text(a.run_id) > text(b.run_id) ? -1 : 0));
}

export const recentRuns = (runs: Json[], n: number) => newestFirst(runs).slice(0, n);
