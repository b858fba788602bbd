// When a chat message typed meanwhile may leave the queue.
import type { Turn } from './chatrules';

/** A queued message leaves only when no run is active, the page is online and no open question holds it. */
export function queueMayLeave(turns: readonly Turn[], runActive: boolean, online: boolean): boolean {
  if (runActive || !online) return false;
  const last = turns.at(-1);
  return !(last?.kind === 'run' && last.run.result?.status === 'needs_user' && !last.run.calm);
}
