import { describe, expect, test } from 'vitest';
import { DOWNLOAD_PAGE, isProductUrl, latestFrom, semverGreater, updateAvailable, updateRequired } from './updates';

describe('semverGreater', () => {
  test.each([
    ['0.9.1', '0.9.0', true],
    ['0.9.0', '0.9.1', false],
    ['0.9.0', '0.9.0', false],
    ['0.10.0', '0.9.9', true],
    ['1.0.0', '0.99.99', true],
    ['v1.0.0', '0.9.0', true],
    [' 1.0.0 ', 'v0.9.0', true],
    ['0.9.0-rc.1', '0.9.0', false],
    ['0.9.0', '0.9.0-rc.1', true],
    ['0.9.0-rc.2', '0.9.0-rc.1', true],
    // Pre-releases compare as plain text, so rc.10 sorts before rc.9.
    ['0.9.0-rc.10', '0.9.0-rc.9', false],
    ['0.9.0+build.7', '0.9.0', false],
    ['1.0.0+build', '0.9.0', true],
    ['1.0', '0.9.0', false],
    ['1.0.0', '', false],
    ['1.0.0', 'junk', false],
    ['1.0.0-', '0.9.0', false],
    ['99999999999999999999.0.0', '99999999999999999998.0.0', true]
  ])('%s > %s is %s', (a, b, greater) => {
    expect(semverGreater(a, b)).toBe(greater);
  });
});

describe('the version record', () => {
  test.each([
    ['https://tinkerly.app/download/0.9.1', true],
    ['https://tinkerly.app', true],
    ['https://tinkerly.app:443/x', true],
    ['https://tinkerly.app.evil.example/download', false],
    ['https://tinkerly.appx/', false],
    ['https://evil.example/?https://tinkerly.app', false],
    ['https://user@tinkerly.app/', false],
    ['http://tinkerly.app/download', false],
    ['javascript:alert(1)', false],
    ['not a url', false]
  ])('%s is the product site: %s', (url, ok) => {
    expect(isProductUrl(url)).toBe(ok);
  });

  test('takes this system entry, and replaces a foreign download address', () => {
    const record = {
      windows: { version: '0.9.1', min: '0.8.0', url: 'https://tinkerly.app.evil.example/x' },
      macos: { version: '2.0.0', url: 'https://tinkerly.app/mac' }
    };
    expect(latestFrom(record, 'windows')).toEqual({ version: '0.9.1', min: '0.8.0', url: DOWNLOAD_PAGE });
    expect(latestFrom(record, 'macos')).toEqual({ version: '2.0.0', url: 'https://tinkerly.app/mac' });
    expect(latestFrom({ windows: { version: 1 } }, 'windows')).toBeNull();
    expect(latestFrom({ windows: { version: '1.0.0', min: 3 } }, 'windows')).toEqual({ version: '1.0.0', url: DOWNLOAD_PAGE });
    expect(latestFrom(null, 'windows')).toBeNull();
  });

  test('available: newer, known own version, not dismissed', () => {
    const latest = { version: '0.9.1', url: DOWNLOAD_PAGE };
    expect(updateAvailable(latest, '0.9.0', null)).toBe(true);
    expect(updateAvailable(latest, '', null)).toBe(false);
    expect(updateAvailable(latest, '0.9.0', '0.9.1')).toBe(false);
    expect(updateAvailable({ ...latest, version: '0.9.2' }, '0.9.0', '0.9.1')).toBe(true);
    expect(updateAvailable({ ...latest, version: '0.9.0-rc.1' }, '0.9.0', null)).toBe(false);
    expect(updateAvailable(null, '0.9.0', null)).toBe(false);
  });

  test('required: a minimum above the own version, or the service says so', () => {
    const latest = { version: '1.0.0', min: '1.0.0', url: DOWNLOAD_PAGE };
    expect(updateRequired(latest, '0.9.0', '')).toBe(true);
    expect(updateRequired(latest, '1.0.0', '')).toBe(false);
    expect(updateRequired(latest, '', '')).toBe(false);
    expect(updateRequired({ version: '1.0.0', url: DOWNLOAD_PAGE }, '0.9.0', '')).toBe(false);
    expect(updateRequired(null, '0.9.0', 'update_required')).toBe(true);
  });
});
