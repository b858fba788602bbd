// Rules for reading a run result: tone, outcome, undo, the rows the screens list, and the parameters of an answer.
import type { Strings } from './i18n';
import { secretKind } from './osname';
import { isObj, list, objects, text, texts, type Json } from './runbasics';

// The first frame's share of these rules lives apart, so that the start need not load the rest.
export { isObj, text, list, objects, texts, outcomeOf, runDate, shortWhen, fullWhen, type Json } from './runbasics';

export type Tone = 'working' | 'ok' | 'warn' | 'bad' | 'info' | 'ask' | 'calm';
export type RowState = 'ok' | 'bad' | 'warn' | 'step' | 'info' | 'past' | 'wait';
export type Row = { state: RowState; text: string; end?: string; act?: { label: string; disabled?: boolean; handler: () => void } };


export function question(result: Json | undefined): { kind: string; prompt: string; options: string[]; router?: Json; finds: Json[] } | null {
  const q = result?.needs_user;
  if (!isObj(q)) return null;
  return { kind: text(q.kind), prompt: text(q.prompt), options: texts(q.options), router: isObj(q.router) ? q.router : undefined, finds: objects(q.finds) };
}

/** The first "confirm_" answer that was not a yes: the user turned that step down. */
export function declinedOf(params: Json): string | null {
  const answer = params.answer;
  if (!isObj(answer)) return null;
  for (const [k, v] of Object.entries(answer)) if (k.startsWith('confirm_') && v !== 'yes') return k;
  return null;
}

export function isCalm(params: Json, result: Json | undefined): boolean {
  const declined = declinedOf(params);
  if (!declined || !result) return false;
  return result.status === 'failed' || (result.status === 'needs_user' && question(result)?.kind === declined);
}

export const applied = (result: Json | undefined) => objects(result?.actions).filter((a) => a.status === 'applied');
export const changes = (result: Json | undefined) =>
  objects(result?.actions).filter((a) => a.status === 'applied' || a.status === 'pending');

/** Something applied can be put back: by its journal entry, or (not on phones) by any fix that did not drive windows. */
export function undoable(result: Json | undefined, phone: boolean): boolean {
  return applied(result).some((a) => typeof a.journal_id === 'string' || (!phone && a.fix !== 'ui'));
}

const STATUS_TONE: Record<string, Tone> = {
  fixed: 'ok', healthy: 'ok', not_your_fault: 'warn', needs_user: 'ask', needs_reboot: 'info', failed: 'bad'
};

export function toneOf(r: { params: Json; result?: Json; error: boolean; undone: boolean }): Tone {
  const o = r.result;
  if (!o) return r.error ? 'bad' : 'working';
  if (isCalm(r.params, o) || r.undone || (o.status === 'healthy' && o.steps_reason === 'os_forbids')) return 'calm';
  if (o.status === 'failed' && r.params.category === 'freeform') return 'warn';
  return STATUS_TONE[text(o.status)] ?? 'bad';
}

/** Problems first, then what the run fixed, then up to `limit` checks that were fine, then a count of the rest. */
export function checkedRows(result: Json | undefined, limit: number, t: Strings): Row[] {
  const findings = objects(result?.findings);
  const bad = findings.filter((f) => f.ok === false);
  const fixed = findings.filter((f) => f.ok === true && f.before_ok === false);
  const fine = findings.filter((f) => f.ok === true && f.before_ok !== false);
  const rows: Row[] = [
    ...bad.map((f) => ({ state: 'bad' as const, text: text(f.summary) })),
    ...fixed.map((f) => ({ state: 'ok' as const, text: text(f.summary) })),
    ...fine.slice(0, limit).map((f) => ({ state: 'ok' as const, text: text(f.summary) }))
  ];
  if (fine.length > limit) rows.push({ state: 'past', text: t.moreOk(fine.length - limit) });
  return rows;
}

/** The checks of a finished result, headed as done: the progress list's heading belongs to a run still working. */
export function checkedList(result: Json | undefined, limit: number, t: Strings): { title: string; rows: Row[] } {
  return { title: t.historyChecked, rows: checkedRows(result, limit, t) };
}

/** How a router_login answer reads: logged in, the automation busy with another session, or not accepted. */
export function routerLoginOutcome(answer: unknown): 'loggedIn' | 'busy' | 'wrong' {
  if (!isObj(answer)) return 'wrong';
  if (answer.logged_in === true) return 'loggedIn';
  return answer.ok === false && answer.error === 'busy' ? 'busy' : 'wrong';
}

/** Parameters of the run that carries the user's answer to a result's question. */
export function answerParams(params: Json, result: Json, kind: string, value: string): Json {
  const { escalate: _e, run_id: _r, ...rest } = params;
  void _e;
  void _r;
  const own = text(result.category);
  const swap = params.category === 'freeform' && own !== '' && own !== 'freeform' && kind !== 'confirm_data_loss' && kind !== 'confirm_ui';
  return { ...rest, category: swap ? own : params.category, run_id: text(result.run_id), answer: { [kind]: value } };
}

/** How the user's answer reads as a chat turn. */
export function answerDisplay(kind: string, value: string, label: string | undefined, finds: Json[], t: Strings): string {
  if (label) return label;
  if (value === 'yes') return t.yes;
  if (value === 'no') return t.no;
  if (secretKind(kind)) return t.chatSecret;
  if (kind === 'choose_found') return text(finds.find((f) => f.id === value)?.name) || value;
  return value;
}

const finding = (result: Json | undefined, id: string) => objects(result?.findings).find((f) => f.id === id);

export function measuredSpeed(result: Json | undefined): number | undefined {
  const ev = finding(result, 'speed.result')?.evidence;
  return isObj(ev) && typeof ev.down_mbps === 'number' ? ev.down_mbps : undefined;
}

const mbps = (x: number, locale: string) =>
  new Intl.NumberFormat(locale, { maximumFractionDigits: x < 10 ? 1 : 0, minimumFractionDigits: x < 10 ? 1 : 0 }).format(x);
const whole = (x: number, locale: string) => new Intl.NumberFormat(locale, { maximumFractionDigits: 0 }).format(x);
// Each language writes its own percent sign and spacing ("35%", "35 %" with a no-break space).
const percent = (x: number, locale: string) => new Intl.NumberFormat(locale, { style: 'percent', maximumFractionDigits: 0 }).format(x / 100);

/** The Wi-Fi speed view: a Wi-Fi step when the Wi-Fi failed, the measurement, and what the router reported. */
export function speedRows(result: Json | undefined, before: number | undefined, t: Strings): Row[] {
  const rows: Row[] = [];
  const tips = texts(result?.tips);
  const wlanBad = objects(result?.findings).some((f) => text(f.id).startsWith('wlan.') && f.ok === false);
  if (wlanBad && tips.length > 1) rows.push({ state: 'step', text: tips[1] });
  const speed = finding(result, 'speed.result');
  const down = measuredSpeed(result);
  if (down !== undefined) {
    const ev = speed!.evidence as Json;
    let end = t.speed.mbps(mbps(down, t.locale));
    if (before !== undefined) end += ' · ' + t.speed.before(t.speed.mbps(mbps(before, t.locale)));
    rows.push({ state: 'info', text: t.speed.down, end });
    if (typeof ev.latency_ms === 'number') rows.push({ state: 'info', text: t.speed.latency, end: t.speed.ms(whole(ev.latency_ms, t.locale)) });
  } else if (speed) {
    rows.push({ state: 'warn', text: t.speed.failed });
  }
  const router = finding(result, 'router.info')?.evidence;
  const wifi = isObj(router) && isObj(router.wifi) ? router.wifi : null;
  if (wifi && typeof wifi.signal === 'number') {
    const seen = isObj((router as Json).seen) ? ((router as Json).seen as Json) : {};
    rows.push({ state: wifi.signal < 40 ? 'warn' : 'ok', text: t.speed.signal, end: percent(wifi.signal, t.locale) });
    const band = Number(wifi.band);
    if (wifi.band !== undefined && !Number.isNaN(band) && typeof wifi.channel === 'number') {
      const ghz = new Intl.NumberFormat(t.locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(band);
      rows.push({ state: seen.faster ? 'warn' : 'ok', text: t.speed.band, end: t.speed.ghz(ghz, whole(wifi.channel, t.locale)) });
    }
    if (typeof seen.crowd === 'number')
      rows.push({ state: seen.crowded ? 'warn' : 'ok', text: t.speed.crowd, end: whole(seen.crowd, t.locale) });
  }
  return rows;
}

/** The printers a healthy or fixed printer run could switch to: more than one lets the user pick another. */
export function printerChoices(result: Json | undefined): number {
  const ev = finding(result, 'printer.default')?.evidence;
  return isObj(ev) ? list(ev.choices).length : 0;
}

/** A headline short enough to stand as the title: at most 60 characters and one sentence. */
export function shortSummary(summary: string): boolean {
  return summary.length <= 60 && !/[.!?]\s/.test(summary);
}
