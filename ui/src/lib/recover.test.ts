import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { TABLES } from './i18n/all';
import { MockIpc } from './mockipc';
import {
  copiedPlace, describeItem, noneBlocks, outputOf, pointText, previewOf, sourceText, winfrCommand
} from './recover';
import { Previews } from './previews.svelte';
import { RecoverScreen, COPIED_MS } from './recover.svelte';
import { revealOrNote } from './report';

const en = TABLES.en;
const now = new Date(2026, 5, 15, 12);

describe('the Windows File Recovery line', () => {
  test.each([
    ['C:', 'budget', false, 'winfr C: E: /regular /n *budget*'],
    ['D:', 'my "plan"', true, 'winfr D: E: /extensive /n "*my plan*"'],
    ['c:', 'Rechnung März.pdf', false, 'winfr C: E: /regular /n "*Rechnung März.pdf*"'],
    ['C:', 'отчёт_2026-05', false, 'winfr C: E: /regular /n *отчёт_2026-05*']
  ])('%s %s', (drive, query, extensive, line) => {
    expect(winfrCommand(drive, query, extensive)).toBe(line);
  });

  // What an assistant-supplied or pasted query could try; none of it may reach the shell as syntax.
  test.each([
    ['a; Remove-Item -Recurse C:\\', '"*a* Remove-Item -Recurse C*"'],
    ['a & del /q C:\\*', '"*a * del *q C*"'],
    ['a | format C:', '"*a * format C*"'],
    ['`calc`', '*calc*'],
    ['$(Start-Process calc)', '"*Start-Process calc*"'],
    ['${env:PATH}', '*env*PATH*'],
    ["x' ; calc ; '", '"*x* * calc * *"'],
    ['%COMSPEC% /c calc', '"*COMSPEC* *c calc*"'],
    ['a > C:\\Windows\\win.ini', '"*a * C*Windows*win.ini*"'],
    ['a\ncalc', '*a*calc*'],
    ['“smart” ‘quotes’', '"*smart* *quotes*"'],
    ['a^&b!c', '*a*b*c*'],
    ['-- /regular', '"*-- *regular*"']
  ])('hostile query %j', (query, pattern) => {
    const line = winfrCommand('C:', query, false);
    expect(line).toBe('winfr C: E: /regular /n ' + pattern);
    expect(pattern.slice(1, -1)).not.toMatch(/[;&|`$()'"%^!<>\n\\/:{}]/);
  });

  test('the query is cut to 100 characters and a foreign drive text is not taken', () => {
    const line = winfrCommand('C: & calc', 'x'.repeat(150), false);
    expect(line).toBe('winfr C: E: /regular /n *' + 'x'.repeat(100) + '*');
  });
});

describe('describing a copy', () => {
  test('source texts: time except for Dropbox, year only when not this year, unknown source by date alone', () => {
    expect(sourceText('restore_point', '2026-03-01T09:15:00Z', en, now)).toMatch(/^Restore point · 1 Mar, \d\d:\d\d$/);
    expect(sourceText('recycle_bin', '2025-12-24T18:00:00Z', en, now)).toMatch(/^Recycle Bin · deleted 24 Dec 2025, \d\d:\d\d$/);
    expect(sourceText('dropbox_cache', '2026-03-01T09:15:00Z', en, now)).toBe('Dropbox · 1 Mar');
    expect(sourceText('toString', '2026-03-01T09:15:00Z', en, now)).toMatch(/^1 Mar, \d\d:\d\d$/);
    expect(pointText({ source: 'file_history' }, en, now)).toBe('File History copy');
  });

  test('a folder names its files; sizes follow the size rule', () => {
    const folder = { source: 'dropbox_cache', when: '2026-03-01T09:15:00Z', kind: 'folder', files: 3, size: 5.5 * 1024 * 1024 };
    expect(describeItem(folder, en, now)).toBe('Dropbox · 1 Mar · Folder · 3 files · 5.5 MB');
    expect(describeItem({ source: 'dropbox_cache', when: '2026-03-01T00:00:00Z', kind: 'txt', size: 1536 }, en, now)).toBe('Dropbox · 1 Mar · 2 KB');
    expect(describeItem({ source: 'dropbox_cache', when: '2026-03-01T00:00:00Z', kind: 'folder' }, TABLES.ru, now)).toBe('Dropbox · 1 мар. · Папка · 0 файлов');
  });

  test('the place a restored copy went to', () => {
    expect(copiedPlace('C:\\Users\\ada\\Desktop\\Recovered\\budget.xlsx')).toBe('Recovered');
    expect(copiedPlace('/home/ada/Desktop/Recovered 2/plan.txt')).toBe('Recovered 2');
  });
});

describe('the output area', () => {
  const found = { results: [{ id: '1' }] };
  test.each([
    ['failure', 'boom', null, found, 'error'],
    ['comparison over search', '', { results: [] }, found, 'compare'],
    ['matches', '', null, found, 'found'],
    ['no matches', '', null, { results: [] }, 'none'],
    ['nothing yet', '', null, null, 'empty']
  ])('%s', (_name, error, compare, search, kind) => {
    expect(outputOf(error as string, compare, search).kind).toBe(kind);
  });

  test.each([
    ['SSD', { disk: 'ssd', file_history: 'on' }, ['ssd']],
    ['disk', { disk: 'hdd', file_history: 'off' }, ['hdd', 'fileHistory']],
    ['unknown disk', { disk: 'unknown' }, ['hdd']],
    ['everything', { disk: 'ssd', truncated: true, file_history: 'unreachable', onedrive: true, google_drive: true, dropbox: true },
      ['truncated', 'fhUnreachable', 'ssd', 'onedrive', 'google', 'dropbox']]
  ])('nothing found on %s', (_name, answer, blocks) => {
    expect(noneBlocks(answer)).toEqual(blocks);
  });
});

describe('previews', () => {
  test.each([
    [{ kind: 'image', mime: 'image/png', data: 'iVBORw0KGgo=' }, 'image'],
    [{ kind: 'image', mime: 'IMAGE/JPEG', data: 'AAAA' }, 'image'],
    [{ kind: 'image', mime: 'image/svg+xml', data: 'PHN2Zz4=' }, 'none'],
    [{ kind: 'image', mime: 'text/html', data: 'PGI+' }, 'none'],
    [{ kind: 'image', mime: 'image/png', data: 'AA"onerror="x' }, 'none'],
    [{ kind: 'pdf', mime: 'text/html', data: 'JVBERi0=' }, 'pdf'],
    [{ kind: 'pdf', data: '***' }, 'none'],
    [{ kind: 'text', text: '<script>x</script>' }, 'text'],
    [{ kind: 'html', data: 'PGI+' }, 'none'],
    [null, 'none']
  ])('%j shows as %s', (answer, kind) => {
    const p = previewOf(answer);
    expect(p.kind).toBe(kind);
    if (p.kind === 'image') expect(p.src).toMatch(/^data:image\/(png|jpeg);base64,/);
  });
});

describe('the recover screen', () => {
  let ipc: MockIpc;
  let timers: Array<{ fn: () => void; ms: number }>;
  let blobs: Array<{ type: string; bytes: Uint8Array }>;
  const flush = async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  };
  const screen = () =>
    new RecoverScreen({
      setTimeout: (fn, ms) => timers.push({ fn, ms }),
      clearTimeout: () => {},
      writeClipboard: async () => {},
      blobUrl: (bytes, type) => (blobs.push({ type, bytes }), 'blob:x'),
      revokeUrl: () => {},
      reveal: (path) => revealOrNote(path, en, en.recover.copied(copiedPlace(path)))
    });
  beforeEach(() => {
    ipc = new MockIpc();
    (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
    timers = [];
    blobs = [];
  });
  afterEach(() => delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__);

  function held() {
    const pending: Array<{ cmd: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
    ipc.invoke = async (cmd, args = {}) => {
      ipc.calls.push({ cmd, args });
      if (['cancel', 'recover_points'].includes(cmd)) return { points: [] };
      return new Promise((resolve, reject) => pending.push({ cmd, resolve, reject }));
    };
    return pending;
  }

  test('a stopped search drops its answer; search and compare share one sequence', async () => {
    const pending = held();
    const s = screen();
    s.query = '  budget ';
    void s.runSearch();
    await flush();
    s.stop();
    expect(s.searching).toBe(false);
    void s.runCompare({ source: 'restore_point', when: '2026-03-01T09:15:00Z' });
    await flush();
    pending[0].resolve({ results: [{ id: 'late' }] });
    await flush();
    expect(s.search).toBeNull();
    expect(s.comparing).toBe(true);
    pending[1].resolve({ results: [], truncated: false });
    await flush();
    expect(s.compare).toEqual({ results: [], truncated: false });
    expect(s.searching).toBe(false);
    const sent = ipc.calls.filter((c) => c.cmd !== 'recover_points');
    expect(sent.map((c) => c.cmd)).toEqual(['recover_search', 'cancel', 'recover_missing']);
    expect(sent[0].args).toEqual({ query: 'budget' });
    expect(sent[2].args).toEqual({ source: 'restore_point', when: '2026-03-01T09:15:00Z' });
  });

  test('the folder reloads the points under their own sequence and does not search', async () => {
    const answers: Array<(v: unknown) => void> = [];
    ipc.invoke = async (cmd, args = {}) => {
      ipc.calls.push({ cmd, args });
      return new Promise((resolve) => answers.push(resolve));
    };
    const s = screen();
    s.open();
    s.setFolder('desktop');
    await flush();
    answers[1]({ points: [{ source: 'restore_point', when: '2026-03-01T09:15:00Z' }] });
    answers[0]({ points: [{ source: 'stale' }] });
    await flush();
    expect(s.points).toEqual([{ source: 'restore_point', when: '2026-03-01T09:15:00Z' }]);
    expect(ipc.calls).toEqual([{ cmd: 'recover_points', args: {} }, { cmd: 'recover_points', args: { folder: 'desktop' } }]);
  });

  test('restore, undo; a stopped restore says the partial copy was removed', async () => {
    const pending = held();
    const s = screen();
    void s.restore('a');
    await flush();
    pending[0].resolve({ path: 'C:\\Users\\ada\\Desktop\\Recovered\\a.txt', run_id: 'r-1' });
    await flush();
    expect(s.items.a).toEqual({ path: 'C:\\Users\\ada\\Desktop\\Recovered\\a.txt', run_id: 'r-1' });
    expect(ipc.calls.map((c) => c.cmd)).toContain('plugin:opener|reveal_item_in_dir');
    void s.undo('a');
    await flush();
    expect(s.items.a.busy).toBe('undo');
    pending[2].resolve({ status: 'undone' });
    await flush();
    expect(s.items.a).toEqual({});
    expect(ipc.calls.find((c) => c.cmd === 'rollback')?.args).toEqual({ runId: 'r-1', language: null });

    void s.restore('b');
    await flush();
    s.stopRestore('b');
    s.stopRestore('b');
    pending[3].reject('cancelled');
    await flush();
    expect(s.items.b).toEqual({ stopped: true });
    expect(ipc.calls.filter((c) => c.cmd === 'cancel')).toHaveLength(1);
  });

  test('a PDF preview blob is always application/pdf; Copy reads copied for two seconds', async () => {
    ipc.answers.recover_preview = { kind: 'pdf', mime: 'text/html', data: 'JVBERi0=' };
    const s = screen();
    await s.previews.toggle('p');
    expect(s.previews.shown.p).toEqual({ kind: 'pdf', url: 'blob:x' });
    expect(blobs.map((b) => b.type)).toEqual(['application/pdf']);
    await s.copy('regular', 'winfr C: E: /regular /n *a*');
    expect(s.copied).toBe('regular');
    expect(timers.at(-1)?.ms).toBe(COPIED_MS);
    timers.at(-1)?.fn();
    expect(s.copied).toBeNull();
  });
});

describe('open previews', () => {
  let ipc: MockIpc;
  beforeEach(() => {
    ipc = new MockIpc();
    (globalThis as Record<string, unknown>).__TINKERLY_IPC__ = ipc;
  });
  afterEach(() => delete (globalThis as Record<string, unknown>).__TINKERLY_IPC__);

  test('a PDF blob is released when its list closes; an answer after toggling off or closing makes no blob', async () => {
    const made: string[] = [];
    const revoked: string[] = [];
    const previews = new Previews({ blobUrl: () => (made.push('blob:' + made.length), made.at(-1)!), revokeUrl: (u) => revoked.push(u) });
    const pending: Array<() => void> = [];
    ipc.answers.recover_preview = () => new Promise((resolve) => pending.push(() => resolve({ kind: 'pdf', data: 'JVBERi0=' })));
    const first = previews.toggle('a');
    void previews.toggle('a');
    pending[0]();
    await first;
    expect(previews.shown).toEqual({});
    await Promise.all([previews.toggle('b'), Promise.resolve().then(() => pending[1]())]);
    expect(previews.shown.b).toEqual({ kind: 'pdf', url: 'blob:0' });
    const late = previews.toggle('c');
    previews.close();
    pending[2]();
    await late;
    expect(made).toEqual(['blob:0']);
    expect(revoked).toEqual(['blob:0']);
    expect(previews.shown).toEqual({});
  });
});
