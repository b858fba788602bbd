// Rules of the recover screen: how a found copy is described, what the output area shows, the Windows File
// Recovery command lines, and which previews the page may show.
import type { Strings } from './i18n';
import { formatBytes } from './format';
import { isObj, objects, text, type Json } from './runrules';

export const QUERY_MAX = 100;
export const FOLDERS = ['anywhere', 'desktop', 'documents', 'downloads', 'pictures'] as const;
export type Folder = (typeof FOLDERS)[number];

/** "anywhere" is sent as no folder at all. */
export const folderArg = (f: Folder): string | undefined => (f === 'anywhere' ? undefined : f);

/** Day and short month, the year only when it is not this year, and the time except for Dropbox's dated copies. */
export function copyDate(when: string, source: string, t: Strings, now: Date): string {
  const d = new Date(when);
  if (Number.isNaN(d.getTime())) return '';
  const opts: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short' };
  if (d.getFullYear() !== now.getFullYear()) opts.year = 'numeric';
  if (source !== 'dropbox_cache') Object.assign(opts, { hour: '2-digit', minute: '2-digit' });
  return new Intl.DateTimeFormat(t.locale, opts).format(d);
}

/** Where a copy comes from, with its date; an unknown source shows the date alone. */
export function sourceText(source: string, when: string, t: Strings, now: Date): string {
  const date = copyDate(when, source, t, now);
  const label = (t.recover.source as Record<string, ((d: string) => string) | undefined>)[source];
  return Object.prototype.hasOwnProperty.call(t.recover.source, source) && label ? label(date) : date;
}

export function pointText(point: Json, t: Strings, now: Date): string {
  return typeof point.when === 'string' ? sourceText(text(point.source), point.when, t, now) : t.recover.fhPoint;
}

export function describeItem(item: Json, t: Strings, now: Date): string {
  const parts = [sourceText(text(item.source), text(item.when), t, now)];
  if (item.kind === 'folder') parts.push(t.recover.folder, t.recover.files(Number(item.files) || 0));
  if (typeof item.size === 'number') parts.push(formatBytes(item.size, t));
  return parts.filter((p) => p !== '').join(' · ');
}

/** The folder a restored copy went into: the last folder of its path. */
export function copiedPlace(path: string): string {
  const parts = path.split(/[\\/]/).filter((p) => p !== '');
  return parts.length >= 2 ? parts[parts.length - 2] : (parts[0] ?? '');
}

/**
 * The Windows File Recovery line the user types into an administrator terminal. The query may come from the
 * assistant, so it must never be able to add a command: double quotes are dropped, every character that is not
 * a letter (with its marks), a digit, a blank, ".", "-" or "_" becomes the wildcard "*" (which still matches it), and the query is
 * cut to 100 characters. What is left is inert in PowerShell and in the Command Prompt alike.
 */
export function winfrCommand(drive: string, query: string, extensive: boolean): string {
  const disk = /^[A-Za-z]:$/.test(drive) ? drive.toUpperCase() : 'C:';
  const cut = Array.from(query.replace(/"/g, '')).slice(0, QUERY_MAX).join('');
  const safe = cut.replace(/[^\p{L}\p{M}\p{N} ._-]/gu, '*');
  const pattern = ('*' + safe + '*').replace(/\*{2,}/g, '*');
  const quoted = /\s/.test(pattern) ? '"' + pattern + '"' : pattern;
  return `winfr ${disk} E: ${extensive ? '/extensive' : '/regular'} /n ${quoted}`;
}

export type Output =
  | { kind: 'error'; text: string }
  | { kind: 'compare'; answer: Json }
  | { kind: 'found'; answer: Json }
  | { kind: 'none'; answer: Json }
  | { kind: 'empty' };

/** What the output area shows: the first of error, comparison, matches, nothing found. */
export function outputOf(error: string, compare: Json | null, search: Json | null): Output {
  if (error) return { kind: 'error', text: error };
  if (compare) return { kind: 'compare', answer: compare };
  if (search) return objects(search.results).length > 0 ? { kind: 'found', answer: search } : { kind: 'none', answer: search };
  return { kind: 'empty' };
}

export type NoneBlock = 'truncated' | 'fhUnreachable' | 'ssd' | 'hdd' | 'onedrive' | 'google' | 'dropbox' | 'fileHistory';

/** The advice blocks under "nothing found", in the order they show (Windows). */
export function noneBlocks(answer: Json): NoneBlock[] {
  const blocks: NoneBlock[] = [];
  if (answer.truncated === true) blocks.push('truncated');
  if (answer.file_history === 'unreachable') blocks.push('fhUnreachable');
  blocks.push(answer.disk === 'ssd' ? 'ssd' : 'hdd');
  if (answer.onedrive === true) blocks.push('onedrive');
  if (answer.google_drive === true) blocks.push('google');
  if (answer.dropbox === true) blocks.push('dropbox');
  if (answer.file_history === 'off') blocks.push('fileHistory');
  return blocks;
}

/** The cloud services' own recycle-bin pages. */
export const CLOUD_BINS = {
  onedrive: 'https://onedrive.live.com/?v=recyclebin',
  google: 'https://drive.google.com/drive/trash',
  dropbox: 'https://www.dropbox.com/deleted_files'
} as const;

// Previews. The service's media type is never used for a blob: a blob of our origin with an HTML type would run
// as a page of ours, so a PDF is always application/pdf and a picture one of a few image types.
export const IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp', 'image/bmp'] as const;

export type Preview =
  | { kind: 'loading' }
  | { kind: 'image'; src: string }
  | { kind: 'text'; text: string }
  | { kind: 'pdf'; bytes: Uint8Array }
  | { kind: 'folder'; items: Array<{ name: string; folder: boolean }>; more: number }
  | { kind: 'none' };

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

export function imageType(mime: unknown): string | null {
  const m = text(mime).trim().toLowerCase();
  return (IMAGE_TYPES as readonly string[]).includes(m) ? m : null;
}

function decode(data: string): Uint8Array | null {
  const clean = data.replace(/\s/g, '');
  if (!BASE64.test(clean)) return null;
  try {
    return Uint8Array.from(atob(clean), (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

/** The preview to show for the service's answer; anything it cannot show safely is no preview. */
export function previewOf(answer: unknown): Preview {
  if (!isObj(answer)) return { kind: 'none' };
  switch (answer.kind) {
    case 'image': {
      const type = imageType(answer.mime);
      const data = text(answer.data).replace(/\s/g, '');
      return type && data && BASE64.test(data) ? { kind: 'image', src: `data:${type};base64,${data}` } : { kind: 'none' };
    }
    case 'text':
      return { kind: 'text', text: text(answer.text) };
    case 'pdf': {
      const bytes = decode(text(answer.data));
      return bytes && bytes.length > 0 ? { kind: 'pdf', bytes } : { kind: 'none' };
    }
    case 'folder':
      return {
        kind: 'folder',
        items: objects(answer.items).map((i) => ({ name: text(i.name), folder: i.folder === true })),
        more: typeof answer.more === 'number' && answer.more > 0 ? answer.more : 0
      };
    default:
      return { kind: 'none' };
  }
}

export const PDF_TYPE = 'application/pdf';
