import { en, type Strings } from './en';
import { keepTable, loadedTable } from './loaded.svelte';

export type { Strings };
export type Lang = 'en' | 'it' | 'de' | 'ru';

/** The language choices, in the order they are offered. */
export const LANGUAGES: ReadonlyArray<{ code: Lang; name: string }> = [
  { code: 'en', name: 'English' },
  { code: 'it', name: 'Italiano' },
  { code: 'de', name: 'Deutsch' },
  { code: 'ru', name: 'Русский' }
];

// English is part of the page's start code: it is the fallback and the table most pages start with. Each
// other language is a chunk of its own, fetched and built the first time it is needed, so the page does not
// parse and build three tables at start that it may never show.
const LOADERS: Record<Exclude<Lang, 'en'>, () => Promise<() => Strings>> = {
  it: () => import('./it').then((m) => m.it),
  de: () => import('./de').then((m) => m.de),
  ru: () => import('./ru').then((m) => m.ru)
};
keepTable('en', en);
const loading = new Map<Lang, Promise<Strings>>();

export function isLang(code: unknown): code is Lang {
  return typeof code === 'string' && LANGUAGES.some((l) => l.code === code);
}

/** A language's table, once it is there; loading it when it is not, failing only when its chunk cannot be had. */
export function loadTable(lang: Lang): Promise<Strings> {
  const ready = loadedTable(lang);
  if (ready) return Promise.resolve(ready);
  let pending = loading.get(lang);
  if (!pending) {
    pending = LOADERS[lang as Exclude<Lang, 'en'>]().then((build) => {
      const table = build();
      keepTable(lang, table);
      return table;
    });
    // A failed fetch is tried again on the next request.
    pending.catch(() => loading.delete(lang));
    loading.set(lang, pending);
  }
  return pending;
}

/** A language's table when it has arrived; else it is fetched and undefined is the answer for now. */
function tableIfLoaded(lang: Lang): Strings | undefined {
  const table = loadedTable(lang);
  if (!table) loadTable(lang).catch((e) => console.error(`the ${lang} texts could not be loaded:`, e));
  return table;
}

/** A language's table (English until it has arrived), with the phone layout's replacements laid over the top level when asked. */
export function tableOf(lang: Lang, phone = false): Strings {
  const base = tableIfLoaded(lang) ?? en;
  return phone ? { ...base, ...base.android } : base;
}

/** The table a record (a run result) was written in, else the current one. */
export function tableFor(record: { language?: unknown } | null | undefined, current: Strings): Strings {
  const lang = record?.language;
  return (isLang(lang) && tableIfLoaded(lang)) || current;
}

export type CategoryTexts = Strings['categories']['internet'];

export function categoryTexts(id: string, table: Strings): CategoryTexts {
  const known = (table.categories as Record<string, CategoryTexts>)[id];
  if (known && Object.prototype.hasOwnProperty.call(table.categories, id)) return known;
  return { label: id.charAt(0).toUpperCase() + id.slice(1), ...table.otherCategory };
}

/** The language at page load: stored choice, else the first browser language with a table, else English. */
export function initialLang(stored: string | null, browserLanguages: readonly string[]): Lang {
  if (isLang(stored)) return stored;
  for (const tag of browserLanguages) {
    const primary = tag.toLowerCase().split(/[-_]/)[0];
    if (isLang(primary)) return primary;
  }
  return 'en';
}
