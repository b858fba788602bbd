export type PageId = 'fix' | 'chat' | 'past' | 'settings';
export const PAGES: readonly PageId[] = ['fix', 'chat', 'past', 'settings'];

export function isPage(v: unknown): v is PageId {
  return typeof v === 'string' && (PAGES as readonly string[]).includes(v);
}

export interface StartPageInput {
  first: boolean;
  chatAvailable: boolean;
  assistant: string;
  flaggedCount: number;
  lastPage: string | null;
}

/** Which page the start-up or return to the window should show. */
export function pickStartPage(s: StartPageInput): PageId {
  const chatOk = s.chatAvailable && s.assistant !== 'offline';
  if (s.first) return chatOk ? 'chat' : 'fix';
  if (s.flaggedCount > 0 || s.assistant === 'offline') return 'fix';
  const stored: PageId = isPage(s.lastPage) ? s.lastPage : 'chat';
  return stored === 'chat' && !chatOk ? 'fix' : stored;
}
