// Local storage with every access guarded: a failed read is a missing key, a failed write is dropped.
export const KEYS = {
  locale: 'tinkerly.locale',
  theme: 'tinkerly.theme',
  tourSeen: 'tinkerly.tourSeen',
  lastPage: 'tinkerly.lastPage',
  updateDismissed: 'tinkerly.updateDismissed',
  tellUsed: 'tinkerly.tellUsed',
  aiConsent: 'tinkerly.aiConsent',
  phoneOffer: 'tinkerly.phoneOffer'
} as const;

export interface Store {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
}

export function browserStore(): Store {
  const ls = (): Storage | null => {
    try {
      return globalThis.localStorage ?? null;
    } catch {
      return null;
    }
  };
  return {
    get(key) {
      try {
        return ls()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        ls()?.setItem(key, value);
      } catch {
        /* storage full or blocked */
      }
    },
    remove(key) {
      try {
        ls()?.removeItem(key);
      } catch {
        /* storage blocked */
      }
    }
  };
}

export function memoryStore(initial: Record<string, string> = {}): Store & { data: Record<string, string> } {
  const data = { ...initial };
  return {
    data,
    get: (k) => (k in data ? data[k] : null),
    set: (k, v) => void (data[k] = v),
    remove: (k) => void delete data[k]
  };
}
