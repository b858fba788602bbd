import type { Lang, Strings } from './index';

// The tables built so far. Only a reader that finds its table missing listens for arrivals, so a screen
// that asked too early shows the table once it is there, and nothing else re-renders when one arrives.
const tables: Partial<Record<Lang, Strings>> = {};
let arrivals = $state(0);

export function loadedTable(lang: Lang): Strings | undefined {
  const table = tables[lang];
  if (!table) void arrivals;
  return table;
}

export function keepTable(lang: Lang, table: Strings): void {
  tables[lang] = table;
  arrivals++;
}
