import { expect, test } from 'vitest';
import { TABLES } from './i18n/all';
import { formatNumber, formatDate, formatBytes, formatDay } from './format';

test.each([
  ['en', 1234567.5, '1,234,567.5'],
  ['de', 1234567.5, '1.234.567,5'],
  ['it', 1234567.5, '1.234.567,5'],
  ['ru', 1234567.5, '1 234 567,5']
] as const)('%s number %d', (code, n, text) => {
  expect(formatNumber(n, TABLES[code]).replace(/\s/g, ' ')).toBe(text);
});

test.each([
  ['en', '3 March 2026'],
  ['de', '3. März 2026'],
  ['it', '3 marzo 2026'],
  ['ru', '3 марта 2026 г.']
] as const)('%s date', (code, text) => {
  expect(formatDate(new Date(2026, 2, 3, 12), TABLES[code]).replace(/\s/g, ' ')).toBe(text);
});

test.each([
  ['en', 0, '1 KB'],
  ['en', 512, '1 KB'],
  ['en', 1536, '2 KB'],
  ['en', 1024 ** 2 - 1, '1,024 KB'],
  ['de', 5.5 * 1024 ** 2, '5,5 MB'],
  ['en', 12.34 * 1024 ** 2, '12 MB'],
  ['en', 9.96 * 1024 ** 3, '10 GB'],
  ['ru', 5 * 1024 ** 3, '5 ГБ']
] as const)('%s file size of %d bytes', (code, bytes, text) => {
  expect(formatBytes(bytes, TABLES[code])).toBe(text);
});

test('days near now are named', () => {
  const now = new Date(2026, 2, 3, 9);
  expect(formatDay(new Date(2026, 2, 3, 1), now, TABLES.en)).toBe('Today');
  expect(formatDay(new Date(2026, 2, 2, 23), now, TABLES.it)).toBe('Ieri');
  expect(formatDay(new Date(2026, 1, 20), now, TABLES.en)).toBe('20 February 2026');
});
