import { en, type Strings } from './en';
import { it } from './it';
import { de } from './de';
import { ru } from './ru';

export type { Strings };
export type Lang = 'en' | 'it' | 'de' | 'ru';

/** The language choices, in the order they are offered. */
export const LANGUAGES: ReadonlyArray<{ code: Lang; name: string }> = [
  { code: 'en', name: 'English' },
  { code: 'it', name: 'Italiano' },
  { code: 'de', name: 'Deutsch' },
  { code: 'ru', name: 'Русский' }
];

export const TABLES: Readonly<Record<Lang, Strings>> = { en, it, de, ru };

export function isLang(code: unknown): code is Lang {
  return typeof code === 'string' && Object.prototype.hasOwnProperty.call(TABLES, code);
}

/** A language's table, with the phone layout's replacements laid over the top level when asked. */
export function tableOf(lang: Lang, phone = false): Strings {
  const base = TABLES[lang];
  return phone ? { ...base, ...base.android } : base;
}

/** The table a record (a run result) was written in, else the current one. */
export function tableFor(record: { language?: unknown } | null | undefined, current: Strings): Strings {
  const lang = record?.language;
  return isLang(lang) ? TABLES[lang] : current;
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
