// The tour's steps, built afresh from what the page knows whenever any of it changes.
import type { Strings } from './i18n';
import type { Json } from './runrules';

export type TourStep =
  | { kind: 'language'; icon: 'globe'; title: string }
  | { kind: 'account'; icon: 'lock'; title: string }
  | { kind: 'page'; icon: string; title: string; body: string }
  | { kind: 'share'; icon: 'chat'; title: string; body: string }
  | { kind: 'brightness'; icon: 'sun'; title: string; field: 'auto_brightness' }
  | { kind: 'bluetooth'; icon: 'bluetooth'; title: string; field: 'warn_bluetooth' }
  | { kind: 'tray'; icon: 'tray'; title: string };

export interface TourInputs {
  t: Strings;
  chatAvailable: boolean;
  tiles: readonly string[];
  prefs: Json | null;
  phone: boolean;
  /** Sign-in was wanted while the tour was on its first step, and has not happened yet. */
  account: boolean;
}

export function tourSteps(i: TourInputs): TourStep[] {
  const { t } = i;
  const steps: TourStep[] = [{ kind: 'language', icon: 'globe', title: t.tour.language.title }];
  if (i.account) steps.push({ kind: 'account', icon: 'lock', title: t.account.title });
  for (const s of t.tour.steps) {
    if (s.icon === 'chat' && !i.chatAvailable) continue;
    if (s.icon === 'speed' && !i.tiles.includes('internet')) continue;
    const body = typeof s.body === 'function' ? s.body(i.tiles.length) : s.body;
    steps.push({ kind: 'page', icon: s.icon, title: s.title, body });
  }
  const prefs = i.prefs;
  if (i.chatAvailable && prefs && 'share_chats' in prefs)
    steps.push({ kind: 'share', icon: 'chat', title: t.tour.share.title, body: t.tour.share.body });
  if (prefs && !i.phone) steps.push({ kind: 'brightness', icon: 'sun', title: t.tour.brightness.title, field: 'auto_brightness' });
  if (prefs && 'warn_bluetooth' in prefs && i.tiles.includes('bluetooth'))
    steps.push({ kind: 'bluetooth', icon: 'bluetooth', title: t.tour.bluetooth.title, field: 'warn_bluetooth' });
  if (!i.phone) steps.push({ kind: 'tray', icon: 'tray', title: t.tour.tray.title });
  return steps;
}

export type TrayOffer = 'ask' | 'busy' | 'done' | 'failed' | 'manual';

/** Pictures of the tour steps that the category pictures do not have, on the same 24-unit square. */
export const TOUR_ICONS: Readonly<Record<string, readonly string[]>> = {
  globe: ['M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18', 'M3 12h18', 'M12 3c3 3 3 15 0 18', 'M12 3c-3 3-3 15 0 18'],
  lock: ['M6 11h12v9H6z', 'M8 11V8a4 4 0 0 1 8 0v3'],
  wave: ['M8 13V6a1.5 1.5 0 0 1 3 0v5', 'M11 11V4.5a1.5 1.5 0 0 1 3 0V11', 'M14 11V6a1.5 1.5 0 0 1 3 0v7c0 4-2.5 7-6 7-3 0-4.5-2-6-5l-1.5-3a1.5 1.5 0 0 1 2.6-1.5L8 13'],
  chat: ['M4 5h16v11H9l-5 4z'],
  undo: ['M9 14L4 9l5-5', 'M4 9h10a6 6 0 0 1 0 12h-3'],
  sun: ['M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8', 'M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4'],
  tray: ['M3 15h18v5H3z', 'M15 17.5h.01M18 17.5h.01', 'M9 10l3-3 3 3']
};
