// Rules of the fix page: tiles per system, where a flagged problem shows, the first-check offer, digit keys.
import { isObj, objects, text, type Json } from './runbasics';

export type Flagged = { category: string; root_cause: string; title: string; summary: string; maybe_deliberate?: boolean };

const TILES: Record<string, readonly string[]> = {
  windows: ['internet', 'slow', 'audio', 'printer', 'pointer', 'bluetooth'],
  macos: ['internet', 'slow', 'audio', 'printer', 'pointer', 'bluetooth'],
  linux: ['internet'],
  android: ['internet', 'hogs', 'storage'],
  ios: ['internet', 'storage', 'battery', 'computer']
};

/** The system's tiles; the service's category list, when it sends one, filters them but keeps the system's order. */
export function tilesFor(os: string, categories?: unknown): string[] {
  const own = TILES[os] ?? TILES.windows;
  if (!Array.isArray(categories)) return [...own];
  return own.filter((c) => categories.includes(c));
}

export const CATEGORY_ICONS = new Set([
  'internet', 'slow', 'audio', 'printer', 'pointer', 'bluetooth', 'freeform', 'camera', 'display', 'keyboard',
  'driver', 'battery', 'hogs', 'computer', 'phone', 'storage'
]);

/** Keeping it away for good only makes sense when the state may be the user's choice and is not a dead line. */
export const forGood = (f: Flagged) => f.maybe_deliberate === true && f.root_cause !== 'internet.down';

/** The problem a tile shows: the earliest flagged entry of its category. */
export const tileFlag = (flagged: Flagged[], category: string) => flagged.find((f) => f.category === category);

/** Flagged problems without a tile of their own, in list order. */
export const noticed = (flagged: Flagged[], tiles: string[]) =>
  flagged.filter((f) => !tiles.includes(f.category) && f.category !== 'freeform');

/** The reason line of a noticed entry: the deliberate hint, else the summary when it says more than the title. */
export function noticedReason(f: Flagged, reason: (s: string, possible?: boolean) => string): string {
  if (f.maybe_deliberate) return reason(f.summary, true);
  return f.summary !== f.title ? f.summary : '';
}

/** The first check: t problems found, of which the categories of the n that Tinkerly may fix on its own. */
export function firstCheckOffer(result: Json): { total: number; fixable: number; categories: string[] } {
  const problems = objects(result.findings).filter((f) => f.ok === false);
  const fixable = problems.filter((f) => isObj(f.evidence) && text(f.evidence.category) !== '' && !f.evidence.maybe_deliberate);
  const categories: string[] = [];
  for (const f of fixable) {
    const c = text((f.evidence as Json).category);
    if (!categories.includes(c)) categories.push(c);
  }
  return { total: problems.length, fixable: fixable.length, categories };
}

export interface DigitContext {
  key: string;
  ctrl: boolean;
  alt: boolean;
  meta: boolean;
  tourOpen: boolean;
  onFixHome: boolean;
  runActive: boolean;
  typing: boolean;
}

/** The tile a digit key picks, or nothing. */
export function digitTile(c: DigitContext, tiles: string[]): string | null {
  if (!/^[1-9]$/.test(c.key) || c.ctrl || c.alt || c.meta || c.tourOpen || !c.onFixHome || c.runActive || c.typing) return null;
  return tiles[Number(c.key) - 1] ?? null;
}
