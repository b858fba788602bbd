import { expect, test } from 'vitest';
import { TABLES } from './i18n/all';
import { tourSteps, type TourInputs } from './tour';

const WINDOWS_TILES = ['internet', 'slow', 'audio', 'printer', 'pointer', 'bluetooth'];
const base: TourInputs = { t: TABLES.en, chatAvailable: true, tiles: WINDOWS_TILES, prefs: null, phone: false, account: false };
const kinds = (i: Partial<TourInputs>) => tourSteps({ ...base, ...i }).map((s) => (s.kind === 'page' ? s.icon : s.kind));

test.each([
  ['before the preferences arrive', {}, ['language', 'wave', 'wrench', 'chat', 'speed', 'undo', 'tray']],
  ['with every preference', { prefs: { auto_brightness: false, warn_bluetooth: true, share_chats: false } },
    ['language', 'wave', 'wrench', 'chat', 'speed', 'undo', 'share', 'brightness', 'bluetooth', 'tray']],
  ['sign-in wanted on the first step', { account: true, prefs: { auto_brightness: true } },
    ['language', 'account', 'wave', 'wrench', 'chat', 'speed', 'undo', 'brightness', 'tray']],
  ['no chat: no chat page and no share step', { chatAvailable: false, prefs: { share_chats: true } },
    ['language', 'wave', 'wrench', 'speed', 'undo', 'brightness', 'tray']],
  ['no internet tile: no speed page', { tiles: ['audio', 'bluetooth'] }, ['language', 'wave', 'wrench', 'chat', 'undo', 'tray']],
  ['Bluetooth warning without the tile', { tiles: ['internet'], prefs: { warn_bluetooth: true } },
    ['language', 'wave', 'wrench', 'chat', 'speed', 'undo', 'brightness', 'tray']],
  ['a phone', { phone: true, prefs: { auto_brightness: true } }, ['language', 'wave', 'wrench', 'chat', 'speed', 'undo']]
])('steps %s', (_name, inputs, expected) => {
  expect(kinds(inputs)).toEqual(expected);
});

test('the keyboard page names the keys of the tiles there are', () => {
  const body = (tiles: string[], lang: keyof typeof TABLES = 'en') =>
    tourSteps({ ...base, t: TABLES[lang], tiles }).find((s) => s.kind === 'page' && s.icon === 'wrench');
  expect(body(['internet'])).toMatchObject({ body: expect.stringContaining('key 1 picks it') });
  expect(body(WINDOWS_TILES)).toMatchObject({ body: expect.stringContaining('keys 1 to 6 pick a row') });
  expect(body(WINDOWS_TILES, 'de')).toMatchObject({ body: expect.stringContaining('6') });
});
