import { expect, test } from 'vitest';
import { tokenize, stripTokens } from './tokens';

test.each([
  [
    'Select the file and click {ui:restore} Restore.',
    [
      { kind: 'text', text: 'Select the file and click ' },
      { kind: 'icon', name: 'restore', word: 'Restore.' }
    ]
  ],
  [
    '{ui:start} Start, then {ui:nosuch} Word here',
    [
      { kind: 'icon', name: 'start', word: 'Start,' },
      { kind: 'text', text: ' then ' },
      { kind: 'icon', name: 'nosuch', word: 'Word' },
      { kind: 'text', text: ' here' }
    ]
  ],
  ['<b>not markup</b> & {ui:Bad}', [{ kind: 'text', text: '<b>not markup</b> & {ui:Bad}' }]]
])('tokenize %j', (text, pieces) => {
  expect(tokenize(text)).toEqual(pieces);
});

test('plain text drops each marker with its blank', () => {
  expect(stripTokens('Open {ui:store} Microsoft Store and {ui:start}Start')).toBe('Open Microsoft Store and Start');
});
