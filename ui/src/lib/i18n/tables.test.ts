import { describe, expect, test } from 'vitest';
import { LANGUAGES, categoryTexts, tableFor, initialLang, tableOf, loadTable } from './index';
import { TABLES } from './all';
import { pluralFor } from './plural';

type Node = Record<string, unknown>;
type Kind = 'text' | 'fn' | 'list' | 'listfn' | 'steps';

function call(fn: unknown, args: unknown[]): unknown {
  return (fn as (...a: unknown[]) => unknown)(...args);
}
// Each function is probed with numbers first and texts when numbers don't fit its parameters.
function probe(fn: unknown): unknown {
  try {
    return call(fn, [2, 3, 'x']);
  } catch {
    return call(fn, ['x', true]);
  }
}
function entries(node: Node, prefix = ''): Map<string, Kind> {
  const out = new Map<string, Kind>();
  for (const [k, v] of Object.entries(node)) {
    const path = prefix + k;
    if (typeof v === 'string') out.set(path, 'text');
    else if (typeof v === 'function') out.set(path, Array.isArray(probe(v)) ? 'listfn' : 'fn');
    else if (Array.isArray(v)) out.set(path, typeof v[0] === 'string' ? 'list' : 'steps');
    else for (const [p, kind] of entries(v as Node, path + '.')) out.set(p, kind);
  }
  return out;
}
const placeholders = (s: string) => (s.match(/\{ui:[a-z_]+\}/g) ?? []).sort();

describe('string tables', () => {
  const en = entries(TABLES.en as unknown as Node);

  test('English has every entry of each kind', () => {
    expect(Object.keys(TABLES.en)).toHaveLength(182);
    const counts: Record<string, number> = {};
    for (const kind of en.values()) counts[kind] = (counts[kind] ?? 0) + 1;
    expect(en.size).toBe(557);
    expect(counts).toEqual({ text: 500, fn: 47, list: 6, listfn: 2, steps: 2 });
  });

  test.each(LANGUAGES.map((l) => l.code))('%s has the same keys, kinds and icon markers as English', (code) => {
    const table = TABLES[code];
    const mine = entries(table as unknown as Node);
    expect([...mine.entries()].sort()).toEqual([...en.entries()].sort());
    for (const [path, kind] of en) {
      if (kind !== 'text') continue;
      const get = (t: unknown) => path.split('.').reduce((n, k) => (n as Node)[k], t) as string;
      const expected = get(TABLES.en);
      const actual = get(table);
      expect(placeholders(actual), path).toEqual(placeholders(expected));
      // Only the two suffixes that are deliberately empty may be empty.
      if (expected !== '') expect(actual, path).not.toBe('');
    }
    expect(table.tour.steps.length).toBe(TABLES.en.tour.steps.length);
    expect(typeof table.tour.steps[1].body).toBe('function');
    expect(table.recover.onedriveSteps(true)).toHaveLength(4);
    expect(table.recover.onedriveSteps(false)).toHaveLength(3);
    expect(table.recover.hddSteps('C:')).toHaveLength(4);
    expect(table.recover.hddSteps('C:')[2]).toContain('C:');
    expect(table.locale).toBe({ en: 'en-GB', it: 'it-IT', de: 'de-DE', ru: 'ru-RU' }[code]);
  });

  test('no table but English carries English texts in its frame', () => {
    for (const code of ['it', 'de', 'ru'] as const) {
      const t = TABLES[code];
      for (const v of [t.homeTitle, t.nav.fix, t.nav.settings, t.health.ok, t.settingsTitle, t.fixedTitle, t.tray.quit])
        expect(Object.values(TABLES.en).includes(v), `${code}: ${v}`).toBe(false);
    }
  });

  test('the history page has one name: the sidebar, its heading and the tour call it the same', () => {
    for (const code of ['en', 'it', 'de', 'ru'] as const) {
      const t = TABLES[code];
      expect(t.nav.past, code).toBe(t.historyTitle);
      expect(t.tour.steps.at(-1)?.body, code).toContain(t.historyTitle);
    }
  });
});

describe('plural rules and numbers', () => {
  test.each([
    ['en', 1, 'Tinkerly noticed a problem'],
    ['en', 2, 'Tinkerly noticed 2 problems'],
    ['ru', 1, 'Tinkerly заметил 1 проблему'],
    ['ru', 3, 'Tinkerly заметил 3 проблемы'],
    ['ru', 5, 'Tinkerly заметил 5 проблем'],
    ['ru', 21, 'Tinkerly заметил 21 проблему'],
    ['de', 1, 'Tinkerly hat ein Problem bemerkt'],
    ['it', 4, 'Tinkerly ha notato 4 problemi']
  ] as const)('%s healthFlagged(%d)', (code, n, text) => {
    expect(TABLES[code].healthFlagged(n)).toBe(text);
  });

  test('one form is used as written, other form gets the number', () => {
    expect(TABLES.en.moreProblems(1)).toBe('1 more problem');
    expect(TABLES.en.moreProblems(2)).toBe('2 more problems');
  });

  test('large numbers use the language digit grouping', () => {
    expect(TABLES.en.recover.files(1234)).toBe('1,234 files');
    expect(TABLES.de.recover.files(1234)).toBe('1.234 Dateien');
  });

  test('only the first # is replaced; a missing form falls back to other', () => {
    const en = pluralFor('en');
    expect(en(3, { other: '# of #' })).toBe('3 of #');
    expect(pluralFor('ru')(5, { one: 'one', other: 'other #' })).toBe('other 5');
  });

  test.each([
    [0, 'Checked just now'],
    [0.5, 'Checked just now'],
    [1, 'Checked 1 min ago'],
    [7, 'Checked 7 min ago']
  ])('checkedAgo(%d)', (n, text) => expect(TABLES.en.checkedAgo(n)).toBe(text));

  test('text functions follow their English forms', () => {
    const t = TABLES.en;
    expect(t.flagReason('  Wi-Fi is off. ', true)).toBe('Possible problem: Wi-Fi is off');
    expect(t.flagReason('Disk full.')).toBe('Disk full');
    expect(t.trayTip('problem', 2, true)).toBe('Tinkerly noticed 2 possible problems');
    expect(t.trayTip('ok', 0)).toBe('Tinkerly: everything looks OK');
    expect(t.fixThem(1, 1)).toBe('Let Tinkerly fix it?');
    expect(t.fixThem(2, 3)).toBe('Let Tinkerly fix 2 of them? The rest may be your own choice.');
    expect(t.firstScan(0)).toBe('Tinkerly checked your computer. Everything looks fine.');
    expect((t.tour.steps[1].body as (n: number) => string)(1)).toContain('key 1 picks it');
    expect((t.tour.steps[1].body as (n: number) => string)(6)).toContain('keys 1 to 6 pick a row');
    expect(t.account.usage(3, 20, '1 May')).toBe('3 of 20 questions this month, resets 1 May');
    expect(TABLES.ru.trayTip('problem', 3)).toBe('Tinkerly заметил 3 проблемы');
  });
});

describe('table lookup', () => {
  test('an unknown category gets its id as label and the fallback texts', () => {
    expect(categoryTexts('router', TABLES.en)).toEqual({ label: 'Router', ...TABLES.en.otherCategory });
    expect(categoryTexts('toString', TABLES.en).label).toBe('ToString');
    expect(categoryTexts('printer', TABLES.de).label).toBe('Drucker');
  });

  test('a language is loaded once, when first asked for; until then the current table stands in', async () => {
    expect(tableFor({ language: 'it' }, TABLES.de).locale).toBe('de-DE');
    expect(tableOf('ru').locale).toBe('en-GB');
    const it = await loadTable('it');
    expect(it.locale).toBe('it-IT');
    expect(await loadTable('it')).toBe(it);
    expect((await loadTable('ru')).locale).toBe('ru-RU');
    expect(tableOf('ru').locale).toBe('ru-RU');
  });

  test.each([
    [{ language: 'it' }, 'it-IT'],
    [{ language: 'fr' }, 'de-DE'],
    [{}, 'de-DE'],
    [null, 'de-DE']
  ])('tableFor(%j) with German current', async (record, locale) => {
    await loadTable('it');
    expect(tableFor(record, TABLES.de).locale).toBe(locale);
  });

  test.each([
    ['ru', ['en-US'], 'ru'],
    [null, ['fr-FR', 'de_AT', 'en'], 'de'],
    ['xx', ['IT'], 'it'],
    [null, ['fr'], 'en']
  ] as const)('initial language from stored %s and browser %j', (stored, langs, lang) => {
    expect(initialLang(stored, langs)).toBe(lang);
  });

  test('the phone layout lays the android entries over the top level', () => {
    expect(tableOf('en', true).notYourFaultTitle).toBe("It's not your phone");
    expect(tableOf('en', false).notYourFaultTitle).toBe("It's not your computer");
  });
});
