import type { Strings } from './i18n';

export function formatNumber(n: number, table: Strings): string {
  return new Intl.NumberFormat(table.locale).format(n);
}

export function formatDate(when: Date | string | number, table: Strings): string {
  const d = when instanceof Date ? when : new Date(when);
  return new Intl.DateTimeFormat(table.locale, { day: 'numeric', month: 'long', year: 'numeric' }).format(d);
}

export function formatTime(when: Date | string | number, table: Strings): string {
  const d = when instanceof Date ? when : new Date(when);
  return new Intl.DateTimeFormat(table.locale, { hour: '2-digit', minute: '2-digit' }).format(d);
}

/** "Today", "Yesterday" or the date, as lists of past runs group them. */
export function formatDay(when: Date | string | number, now: Date, table: Strings): string {
  const d = when instanceof Date ? when : new Date(when);
  const day = (x: Date) => new Date(x.getFullYear(), x.getMonth(), x.getDate()).getTime();
  const diff = Math.round((day(now) - day(d)) / 86_400_000);
  if (diff === 0) return table.today;
  if (diff === 1) return table.yesterday;
  return formatDate(d, table);
}

/** A file size: KB below 1 MiB (at least 1), MB below 1 GiB, else GB; one decimal only for MB and GB below 10. */
export function formatBytes(bytes: number, table: Strings): string {
  const units = table.recover.units;
  const size = Math.max(0, Number.isFinite(bytes) ? bytes : 0);
  let unit = 1;
  let value = size / 1024;
  if (size >= 1024 ** 3) {
    unit = 3;
    value = size / 1024 ** 3;
  } else if (size >= 1024 ** 2) {
    unit = 2;
    value = size / 1024 ** 2;
  }
  const digits = unit > 1 && value < 10 ? 1 : 0;
  if (unit === 1) value = Math.max(1, Math.round(value));
  const text = new Intl.NumberFormat(table.locale, { maximumFractionDigits: digits }).format(value);
  return text + ' ' + units[unit];
}
