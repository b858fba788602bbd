// The phone check: polls the service for a phone on the cable and, when a phone asked for the check, reports
// how far it has come. A link gets at most one final report ("done" or "failed") and nothing after it.
import { core } from './commands';
import { checkedRows, isObj, text, type Json } from './runrules';
import type { Strings } from './i18n';

export const PHONE_POLL_MS = 3000;

export type PhoneLink = { id: string; platform?: string; model?: string };

export interface PhoneDeps {
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (h: unknown) => void;
  /** The link was closed from the phone: the screen goes away. */
  onClosed: () => void;
  os: string;
}

export class PhoneCheck {
  readonly link: PhoneLink | null;
  readonly platform: string;
  running = $state(false);
  seen = $state('');
  result = $state<Json | null>(null);
  /** An iPhone asked, and this computer cannot check one. */
  macOnly = $state(false);
  stepsShown = $state(false);

  readonly #deps: PhoneDeps;
  readonly #t: () => Strings;
  #final = false;
  #seenSent = false;
  #checkingSent = false;
  #timer: unknown = null;
  #round = 0;

  constructor(link: PhoneLink | null, deps: PhoneDeps, t: () => Strings) {
    this.link = link;
    this.#deps = deps;
    this.#t = t;
    this.platform = link?.platform || (deps.os === 'windows' ? 'android' : '');
  }

  get finalSent(): boolean {
    return this.#final;
  }

  start(): void {
    if (this.link?.platform === 'ios' && this.#deps.os === 'windows') {
      this.macOnly = true;
      void this.#report('failed', { summary: this.#t().phoneCheck.macOnly });
      return;
    }
    void this.#report('opened');
    this.#poll();
  }

  /** "Check again": forget the result and the phone seen, and ask again. */
  again(): void {
    this.result = null;
    this.seen = '';
    this.#poll();
  }

  /** Leaving the screen stops the polling; without a result the phone learns that the check failed. */
  close(): void {
    this.#stop();
    if (!this.result) void this.#report('failed');
  }

  /** The link was closed on the phone's side. */
  linkClosed(): void {
    if (this.#final) return;
    this.#final = true;
    this.#stop();
    this.#deps.onClosed();
  }

  #stop(): void {
    this.running = false;
    this.#round++;
    if (this.#timer !== null) this.#deps.clearTimeout(this.#timer);
    this.#timer = null;
  }

  #poll(): void {
    this.#stop();
    this.running = true;
    void this.#ask(this.#round);
  }

  async #ask(round: number): Promise<void> {
    if (this.seen && !this.#checkingSent) {
      this.#checkingSent = true;
      void this.#report('checking');
    }
    const answer = await core.phoneCheck();
    if (round !== this.#round) return;
    const a = isObj(answer) ? answer : {};
    if (a.phone === 'read') {
      this.result = a;
      this.running = false;
      const findings = checkedRows(a, Number.MAX_SAFE_INTEGER, this.#t()).map((r) => r.text);
      void this.#report('done', { summary: text(a.summary), findings });
      return;
    }
    this.seen = a.phone === 'seen' ? text(a.summary) : '';
    if (this.seen && !this.#seenSent) {
      this.#seenSent = true;
      void this.#report('phone_seen');
    }
    this.#timer = this.#deps.setTimeout(() => {
      this.#timer = null;
      if (round === this.#round) void this.#ask(round);
    }, PHONE_POLL_MS);
  }

  async #report(state: string, extra: { summary?: string; findings?: string[] } = {}): Promise<void> {
    if (!this.link || this.#final) return;
    if (state === 'done' || state === 'failed') this.#final = true;
    const answer = await core.linkReport({ id: this.link.id, state, ...extra });
    if (isObj(answer) && answer.error === 'closed' && !this.result && this.running) this.linkClosed();
  }
}
