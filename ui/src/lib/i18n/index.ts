import { en, type Strings } from './en';
import { OnDemand } from '../lazy.svelte';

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
const texts = (lang: Lang, load: () => Promise<() => Strings>) =>
  new OnDemand(`the ${lang} texts`, () => load().then((build) => build()));
const OTHER_TABLES: Record<Exclude<Lang, 'en'>, OnDemand<Strings>> = {
  it: texts('it', () => import('./it').then((m) => m.it)),
  de: texts('de', () => import('./de').then((m) => m.de)),
  ru: texts('ru', () => import('./ru').then((m) => m.ru))
};

export function isLang(code: unknown): code is Lang {
  return typeof code === 'string' && LANGUAGES.some((l) => l.code === code);
}

/** A language's table, once it is there; rejects only when its chunk cannot be had (the next call tries again). */
export function loadTable(lang: Lang): Promise<Strings> {
  return lang === 'en' ? Promise.resolve(en) : OTHER_TABLES[lang].load();
}

/** A language's table when it has arrived; else it is fetched and undefined is the answer for now. */
function tableIfLoaded(lang: Lang): Strings | undefined {
  return lang === 'en' ? en : (OTHER_TABLES[lang].value ?? undefined);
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
