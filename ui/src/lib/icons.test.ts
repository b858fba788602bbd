import { describe, expect, it } from 'vitest';
import { ICON_TABLE } from './icons';
import { CATEGORY_ICON_TABLE } from './categoryicons';

// The icon components draw all lines of a picture as one path; a line that began with a relative move
// would then start from where the previous line ended and land elsewhere.
describe('icon pictures', () => {
  it.each([
    ['inline icons', ICON_TABLE],
    ['category icons', CATEGORY_ICON_TABLE]
  ])('every line of the %s starts with an absolute move', (_, table) => {
    const relative = Object.entries(table).flatMap(([name, lines]) =>
      lines.filter((line) => !line.startsWith('M')).map((line) => `${name}: ${line}`)
    );
    expect(relative).toEqual([]);
  });
});
