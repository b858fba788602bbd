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

/** A file size in the table's units, one decimal from KB up. */
export function formatBytes(bytes: number, table: Strings): string {
  const units = table.recover.units;
  let value = Math.max(0, bytes);
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const digits = unit === 0 ? 0 : 1;
  const text = new Intl.NumberFormat(table.locale, { maximumFractionDigits: digits }).format(value);
  return text + ' ' + units[unit];
}
