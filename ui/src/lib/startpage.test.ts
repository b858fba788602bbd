import { expect, test } from 'vitest';
import { pickStartPage } from './startpage';
import { Sequence } from './sequence';

const base = { first: false, chatAvailable: true, assistant: '', flaggedCount: 0, lastPage: null as string | null };

test.each([
  ['first launch, chat available', { first: true }, 'chat'],
  ['first launch, signed out', { first: true, assistant: 'sign_in_required' }, 'chat'],
  ['first launch, assistant offline', { first: true, assistant: 'offline' }, 'fix'],
  ['first launch ignores flagged problems', { first: true, flaggedCount: 2 }, 'chat'],
  ['a flagged problem wins over lastPage', { flaggedCount: 1, lastPage: 'past' }, 'fix'],
  ['offline wins over lastPage', { assistant: 'offline', lastPage: 'settings' }, 'fix'],
  ['stored lastPage', { lastPage: 'past' }, 'past'],
  ['stored settings', { lastPage: 'settings' }, 'settings'],
  ['unknown stored page', { lastPage: 'history' }, 'chat'],
  ['nothing stored', {}, 'chat'],
  ['chat not available falls back to fix', { chatAvailable: false, lastPage: 'chat' }, 'fix']
])('%s', (_name, over, page) => {
  expect(pickStartPage({ ...base, ...over })).toBe(page);
});

test('sequence numbers drop answers of earlier requests', () => {
  const seq = new Sequence();
  const a = seq.next();
  const b = seq.next();
  expect(seq.isCurrent(a)).toBe(false);
  expect(seq.isCurrent(b)).toBe(true);
  seq.invalidate();
  expect(seq.isCurrent(b)).toBe(false);
});
