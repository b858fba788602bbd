import { describe, expect, test } from 'vitest';
import { digitTile, firstCheckOffer, forGood, noticed, noticedReason, tileFlag, tilesFor, type Flagged } from './fixrules';
import { newestFirst, resetDay, undoneEntry } from './history';
import { en } from './i18n/en';
import { shortWhen } from './runrules';

const flag = (category: string, root_cause = category + '.x', over: Partial<Flagged> = {}): Flagged => ({
  category, root_cause, title: 'T ' + category, summary: 'S ' + category, ...over
});

describe('tiles and flagged problems', () => {
  test.each([
    ['windows', undefined, ['internet', 'slow', 'audio', 'printer', 'pointer', 'bluetooth']],
    ['linux', undefined, ['internet']],
    ['ios', undefined, ['internet', 'storage', 'battery', 'computer']],
    // the service's list filters but the system's order stays; ids the system has no tile for are dropped
    ['windows', ['bluetooth', 'audio', 'internet', 'camera'], ['internet', 'audio', 'bluetooth']],
    ['windows', [], []]
  ])('%s with categories %j', (os, categories, tiles) => {
    expect(tilesFor(os, categories)).toEqual(tiles);
  });

  test('noticed lists only problems without a tile, never freeform; the tile shows the earliest entry', () => {
    const list = [flag('audio', 'a1'), flag('camera'), flag('freeform'), flag('audio', 'a2'), flag('driver')];
    const tiles = tilesFor('windows');
    expect(noticed(list, tiles).map((f) => f.category)).toEqual(['camera', 'driver']);
    expect(tileFlag(list, 'audio')?.root_cause).toBe('a1');
    expect(tileFlag(list, 'printer')).toBeUndefined();
  });

  test.each([
    [{ maybe_deliberate: true, root_cause: 'internet.down' }, false],
    [{ maybe_deliberate: true, root_cause: 'bluetooth.off' }, true],
    [{ root_cause: 'bluetooth.off' }, false]
  ])('for good %j -> %s', (over, good) => {
    expect(forGood(flag('internet', 'x', over))).toBe(good);
  });

  test.each([
    [{ maybe_deliberate: true, summary: ' Bluetooth is off. ' }, 'Possible problem: Bluetooth is off'],
    [{ summary: 'Same', title: 'Same' }, ''],
    [{ summary: 'Longer words', title: 'Short' }, 'Longer words']
  ])('noticed reason %j', (over, reason) => {
    expect(noticedReason(flag('camera', 'c', over), en.flagReason)).toBe(reason);
  });
});

describe('first check offer', () => {
  const finding = (ok: boolean, evidence?: Record<string, unknown>) => ({ id: 'x', ok, summary: '', evidence });
  test('counts problems, and fixable categories once each in finding order', () => {
    const offer = firstCheckOffer({
      findings: [
        finding(false, { category: 'audio' }),
        finding(true, { category: 'slow' }),
        finding(false, { category: 'printer' }),
        finding(false, { category: 'audio' }),
        finding(false, { category: 'bluetooth', maybe_deliberate: true }),
        finding(false)
      ]
    });
    expect(offer).toEqual({ total: 5, fixable: 3, categories: ['audio', 'printer'] });
  });
});

describe('digit keys', () => {
  const tiles = tilesFor('windows');
  const base = { key: '2', ctrl: false, alt: false, meta: false, tourOpen: false, onFixHome: true, runActive: false, typing: false };
  test.each([
    [{}, 'slow'],
    [{ key: '7' }, null],
    [{ key: '0' }, null],
    [{ key: 'a' }, null],
    [{ typing: true }, null],
    [{ ctrl: true }, null],
    [{ tourOpen: true }, null],
    [{ runActive: true }, null],
    [{ onFixHome: false }, null]
  ])('%j -> %s', (over, tile) => {
    expect(digitTile({ ...base, ...over }, tiles)).toBe(tile);
  });
});

test('runs sort newest first by the time that starts their id', () => {
  const ids = ['2026-03-01T09:15:00Z-b', '2026-03-02T08:00:00Z-a', '2026-02-28T23:59:59Z-c'];
  expect(newestFirst(ids.map((run_id) => ({ run_id }))).map((r) => r.run_id)).toEqual([ids[1], ids[0], ids[2]]);
});

describe('history entries and account dates', () => {
  const entry = { actions: [{ fix: 'a', status: 'applied' }, { fix: 'b', status: 'failed' }] };
  test.each<[string, unknown, unknown]>([
    ['a new question only writes its summary into the note', { status: 'needs_user', summary: 'Close Word first.' }, { note: 'summary', summary: 'Close Word first.' }],
    ['the answer actions replace the entry actions', { status: 'fixed', actions: [{ fix: 'a', status: 'rolled_back' }] }, { note: 'undone', actions: [{ fix: 'a', status: 'rolled_back' }] }],
    ['without actions every applied action counts as undone', { status: 'fixed' }, { note: 'undone', actions: [{ fix: 'a', status: 'rolled_back' }, { fix: 'b', status: 'failed' }] }]
  ])('%s', (_n, answer, change) => {
    expect(undoneEntry(entry, answer)).toEqual(change);
  });

  test.each([
    ['2026-04-01', 'en-GB', '1 Apr'],
    ['2026-12-31', 'de-DE', '31. Dez.'],
    ['soon', 'en-GB', 'soon']
  ])('reset day %s in %s', (resets, locale, shown) => {
    expect(resetDay(resets, locale)).toBe(shown);
  });
});

test.each([
  ['same day', new Date(2026, 2, 1, 9, 15), 'Today 09:15'],
  ['the day before', new Date(2026, 1, 28, 18, 2), 'Yesterday 18:02'],
  ['earlier', new Date(2026, 1, 20, 7, 0), 'Fri 20 Feb']
])('short date of a run: %s', (_n, when, shown) => {
  const id = when.toISOString().slice(0, 19) + 'Z-tail';
  expect(shortWhen(id, new Date(2026, 2, 1, 20, 0), en)).toBe(shown);
});
