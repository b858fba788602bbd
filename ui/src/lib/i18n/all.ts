// Every table at once, built on import: for code that compares languages side by side (the tests). The
// page itself loads a language when it needs it (index.ts).
import { en } from './en';
import { it } from './it';
import { de } from './de';
import { ru } from './ru';
import type { Lang, Strings } from './index';

export const TABLES: Readonly<Record<Lang, Strings>> = { en, it: it(), de: de(), ru: ru() };
