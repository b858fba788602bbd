// Which published version the page knows of, and whether the running one is behind it or too old to go on.
import { isObj } from './runbasics';

/** The product's own web site; the download page lives below it. */
export const PRODUCT_SITE = 'https://tinkerly.app';
export const DOWNLOAD_PAGE = PRODUCT_SITE + '/download';

export type Latest = { version: string; min?: string; url: string };

const SEMVER = /^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/;

/**
 * True when version a is newer than b. Either side not a version: false. Equal numbers: a release is newer than
 * a pre-release of it; two pre-releases compare as plain text.
 */
export function semverGreater(a: string, b: string): boolean {
  const x = SEMVER.exec(a.trim());
  const y = SEMVER.exec(b.trim());
  if (!x || !y) return false;
  for (let i = 1; i <= 3; i++) {
    const p = BigInt(x[i]);
    const q = BigInt(y[i]);
    if (p !== q) return p > q;
  }
  const [pa, pb] = [x[4], y[4]];
  if (pa === undefined || pb === undefined) return pa === undefined && pb !== undefined;
  return pa > pb;
}

/** A link of the product's site, by its parsed origin: a look-alike host that merely starts the same does not pass. */
export function isProductUrl(url: unknown): url is string {
  if (typeof url !== 'string') return false;
  try {
    const u = new URL(url);
    return u.origin === new URL(PRODUCT_SITE).origin && u.username === '' && u.password === '';
  } catch {
    return false;
  }
}

/** The entry of the version record for this system, or none when it names no version. */
export function latestFrom(record: unknown, os: string): Latest | null {
  const entry = isObj(record) ? record[os] : undefined;
  if (!isObj(entry) || typeof entry.version !== 'string') return null;
  return {
    version: entry.version,
    ...(typeof entry.min === 'string' ? { min: entry.min } : {}),
    url: isProductUrl(entry.url) ? entry.url : DOWNLOAD_PAGE
  };
}

export function updateAvailable(latest: Latest | null, own: string, dismissed: string | null): boolean {
  return !!latest && semverGreater(latest.version, own) && latest.version !== dismissed;
}

export function updateRequired(latest: Latest | null, own: string, assistant: string): boolean {
  return (latest?.min !== undefined && semverGreater(latest.min, own)) || assistant === 'update_required';
}
