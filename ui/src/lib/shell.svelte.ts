// The page's application state and the operations every screen shares: start-up, start page, navigation,
// core events, timers, theme and language.
import { tick } from 'svelte';
import { core, framework, listen, lastRunSettledAt } from './commands';
import { inApp } from './ipc';
import { initialLang, isLang, loadTable, tableOf, type Lang, type Strings } from './i18n';
import { KEYS, type Store } from './storage';
import { Sequence } from './sequence';
import { pickStartPage, type PageId } from './startpage';
import { tilesFor, type Flagged } from './fixrules';
import type { RunState } from './run.svelte';
import type { QueuedMessage, ReportSubject, Turn } from './chatrules';
import { queueMayLeave } from './chatqueue';
import { runCode } from './deferred.svelte';
import { Updates } from './updates.svelte';
import { HelperDialog } from './helper.svelte';
import { isStatusInfo } from './statusinfo';

export type Json = Record<string, unknown>;
export type { Flagged, RunState };
export type Banner = { tone: 'ok' | 'calm'; text: string; run?: Json };
export type Appearance = 'system' | 'light' | 'dark';
export type DismissFeedback = { problem: Flagged; forGood: boolean; error?: string };

export const DISMISS_FEEDBACK_MS = 10_000;

export interface ShellDeps {
  store: Store;
  now: () => number;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
  setTimeout?: (fn: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
  browserLanguages: readonly string[];
  os: string;
  phone: boolean;
  /** Whether the document is visible right now. */
  visible: () => boolean;
  prefersDark: () => boolean;
  reducedMotion: () => boolean;
  /** Root element for lang / data-* attributes; absent in logic tests. */
  root?: { setAttribute(k: string, v: string): void; removeAttribute(k: string): void } | null;
  focusHeading?: () => void;
  focusFirstFlagged?: () => void;
  /** Nothing holds the focus: it is on the document's body, as after the focused element went away. */
  focusFree?: () => boolean;
  /** The focus is in a field the user types into (a text field, text area, list box or editable element). */
  typing?: () => boolean;
  /** The dismiss feedback cleared itself; the focus leaves it for the title when it was inside. */
  feedbackExpired?: () => void;
  uuid?: () => string;
}

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');

export class Shell {
  // Application state.
  page = $state<PageId>('fix');
  runView = $state<RunState | null>(null);
  activeRun = $state<RunState | null>(null);
  online = $state(true);
  testBuild = $state(false);
  assistant = $state('');
  limitNote = $state('');
  account = $state<Json | null | undefined>(undefined);
  helper = $state<'checking' | 'pipe' | 'none' | 'mock'>('checking');
  prefs = $state<Json | null>(null);
  flagged = $state<Flagged[]>([]);
  noticedExpanded = $state(false);
  watch = $state<Json | null>(null);
  firstCheck = $state<Json | null>(null);
  banner = $state<Banner | null>(null);
  tiles = $state<string[]>([]);
  dismissFeedback = $state<DismissFeedback | null>(null);
  answerField = $state({ text: '', show: false });
  lastCheckAt = $state(0);
  clock = $state(0);
  ready = $state(false);
  tourOpen = $state(false);
  firstLaunch = $state(false);
  updateDismissed = $state<string | null>(null);
  tellUsed = $state(false);
  appVersion = $state('');
  versionInfo = $state<unknown>(null);
  effect = $state('');
  history = $state<Json[]>([]);
  turns = $state<Turn<RunState>[]>([]);
  queue = $state<QueuedMessage[]>([]);
  conversationId = $state('');
  chatDraft = $state('');
  reportSubject = $state<ReportSubject | null>(null);
  phoneView = $state<{ id: string; platform?: string; model?: string; gone?: boolean } | null>(null);
  recoverOpen = $state(false);
  historyFocus = $state<string | null>(null);
  lang = $state<Lang>('en');
  appearance = $state<Appearance>('system');
  systemDark = $state(false);
  // Sign-in dialog, recover screen start query, updates and the helper dialog.
  signInRequest = $state<{ then: () => void } | null>(null);
  recoverQuery = $state('');
  readonly updates: Updates = new Updates(this);
  readonly helperDialog: HelperDialog = new HelperDialog(() => this.refreshStatus());

  readonly deps: ShellDeps;
  readonly runSeq = new Sequence();
  #firstCheckStarted = false;
  #statusTaken = false;
  #timers: unknown[] = [];
  #unlisten: Array<() => void> = [];
  #hidden = false;
  #feedbackTimer: unknown = null;
  #queued = 0;
  #wantedLang: Lang | null = null;
  readonly timers: { setTimeout: (fn: () => void, ms: number) => unknown; clearTimeout: (h: unknown) => void };

  constructor(deps: ShellDeps) {
    this.deps = deps;
    this.timers = {
      setTimeout: deps.setTimeout ?? ((fn, ms) => globalThis.setTimeout(fn, ms)),
      clearTimeout: deps.clearTimeout ?? ((h) => globalThis.clearTimeout(h as ReturnType<typeof setTimeout>))
    };
    this.tiles = tilesFor(deps.os);
    this.lastCheckAt = deps.now();
    this.clock = deps.now();
    this.lang = initialLang(deps.store.get(KEYS.locale), deps.browserLanguages);
    const stored = deps.store.get(KEYS.theme);
    this.appearance = stored === 'light' || stored === 'dark' ? stored : 'system';
    this.systemDark = deps.prefersDark();
    this.conversationId = this.#uuid();
  }

  // Derived values.
  get t(): Strings {
    return tableOf(this.lang, this.deps.phone);
  }
  get signInWanted(): boolean {
    return ['sign_in_required', 'invite_required', 'code_disabled'].includes(this.assistant);
  }
  get chatAvailable(): boolean {
    return this.deps.os !== 'linux' || this.online || this.signInWanted;
  }
  get trayState(): 'ok' | 'problem' | 'fixing' {
    return this.activeRun ? 'fixing' : this.flagged.length > 0 ? 'problem' : 'ok';
  }
  get allDeliberate(): boolean {
    return this.flagged.length > 0 && this.flagged.every((f) => f.maybe_deliberate);
  }
  get dark(): boolean {
    return this.appearance === 'system' ? this.systemDark : this.appearance === 'dark';
  }
  get minutesSinceCheck(): number {
    return Math.max(0, Math.floor((this.clock - this.lastCheckAt) / 60_000));
  }

  /** The start-up sequence, run once when the page mounts. */
  async start(): Promise<void> {
    const { store } = this.deps;
    this.tourOpen = store.get(KEYS.tourSeen) !== '1';
    this.firstLaunch = this.tourOpen;
    this.updateDismissed = store.get(KEYS.updateDismissed);
    this.tellUsed = store.get(KEYS.tellUsed) === '1';
    this.deps.root?.setAttribute('lang', this.lang);
    if (this.appearance !== 'system') void framework.setWindowTheme(this.appearance);

    void framework.appVersion().then((v) => {
      if (typeof v === 'string') this.appVersion = v;
    });
    this.versionCheck();
    void core.windowEffect().then((e) => {
      if (typeof e === 'string') {
        this.effect = e;
        this.deps.root?.setAttribute('data-effect', e);
      }
    });
    const booted = core
      .setLocale(this.lang)
      .then(() => this.refreshStatus())
      .then(() => tick())
      .then(() => {
        if (!this.tourOpen) this.chooseStartPage(false);
        this.ready = true;
        void this.refreshHistory();
      });
    this.#listen();
    this.#startTimers();
    await booted;
  }

  stop(): void {
    for (const t of this.#timers) this.deps.clearInterval(t);
    this.#timers = [];
    for (const u of this.#unlisten) u();
    this.#unlisten = [];
  }

  versionCheck(): void {
    void core.versionInfo().then((v) => {
      if (v !== undefined) this.versionInfo = v;
    });
  }

  async refreshStatus(): Promise<void> {
    let s: unknown;
    try {
      s = await core.status();
    } catch {
      s = undefined;
    }
    // An answer that is not the status record says as little as no answer.
    if (!isStatusInfo(s)) {
      this.online = false;
      this.helper = 'none';
      return;
    }
    this.#takeStatus(s);
  }

  /** A full status answer: everything the page keeps from it, and the first check once it first succeeds. */
  #takeStatus(st: Json): void {
    this.#statusTaken = true;
    this.online = st.online === true;
    this.testBuild = st.test_build === true;
    this.#takeAssistant(st);
    this.account = isObj(st.account) ? st.account : st.account === null ? null : this.account;
    if (!this.prefs) void this.loadPrefs();
    this.flagged = Array.isArray(st.flagged) ? (st.flagged.filter(isObj) as unknown as Flagged[]) : [];
    this.watch = isObj(st.watch) ? st.watch : null;
    if (Array.isArray(st.categories)) this.tiles = tilesFor(this.deps.os, st.categories);
    this.noticedExpanded = false;
    this.lastCheckAt = this.deps.now();
    this.helper = 'pipe';
    this.#startFirstCheck();
  }

  async refreshStatusLight(): Promise<void> {
    if (!this.ready || this.activeRun) return;
    let s: unknown;
    try {
      s = await core.status();
    } catch (err) {
      this.online = false;
      // A call ended by the cancel of a stopped search or run says nothing about the service.
      if (err !== 'cancelled') this.helper = 'none';
      return;
    }
    if (!isStatusInfo(s)) {
      this.online = false;
      this.helper = 'none';
      return;
    }
    const st = s;
    // A service that started after the page: its first answer brings the flagged list and the first check.
    if (!this.#statusTaken) return this.#takeStatus(st);
    this.online = st.online === true;
    this.#takeAssistant(st);
    if (isObj(st.account) || st.account === null) this.account = st.account as Json | null;
    this.helper = 'pipe';
  }

  #takeAssistant(st: Json): void {
    const a = text(st.assistant);
    this.assistant = a === 'ready' ? '' : a;
    this.limitNote = isObj(st.limit) ? text(st.limit.summary) : '';
  }

  async loadPrefs(): Promise<void> {
    const p = await core.prefs();
    if (isObj(p)) this.prefs = p;
  }

  async refreshHistory(): Promise<void> {
    try {
      const h = await core.history();
      this.history = Array.isArray(h) ? (h.filter(isObj) as Json[]) : [];
    } catch {
      this.history = [];
    }
  }

  #startFirstCheck(): void {
    if (this.#firstCheckStarted) return;
    this.#firstCheckStarted = true;
    core.firstScan().then(
      (r) => {
        if (!isObj(r)) return;
        this.firstCheck = r;
        void this.refreshHistory();
      },
      () => {}
    );
  }

  /** The user is in the middle of something: a run, a chat, or a run that settled less than a minute ago. */
  #busyWithPage(): boolean {
    if (this.activeRun) return true;
    if (this.page === 'chat' && this.turns.length > 0) return true;
    return this.deps.now() - lastRunSettledAt() < 60_000;
  }

  chooseStartPage(first: boolean): void {
    if (this.activeRun) return;
    if (!first && this.ready && this.#busyWithPage()) return;
    // Switching pages would take the field, and what is typed into it, away from the user.
    if (!first && this.typing) return;
    const pick = pickStartPage({
      first,
      chatAvailable: this.chatAvailable,
      assistant: this.assistant,
      flaggedCount: this.flagged.length,
      lastPage: this.deps.store.get(KEYS.lastPage)
    });
    if (pick === 'fix' && this.flagged.length > 0 && !first) this.showFlagged(true);
    else if (pick !== this.page) this.goToPage(pick, true);
  }

  goToPage(page: PageId, automatic = false): void {
    const changed = page !== this.page;
    this.page = page;
    this.historyFocus = null;
    this.phoneView = null;
    if (page === 'fix') {
      this.recoverOpen = false;
      if (this.runView && !this.runView.active) this.runView = null;
    }
    if (page === 'settings') void this.refreshSettings();
    if (changed && this.ready && !automatic) this.deps.store.set(KEYS.lastPage, page);
    this.focusPane();
  }

  /** Whether the user is typing into a field right now; changes they did not make leave such a field be. */
  get typing(): boolean {
    return this.deps.typing?.() ?? false;
  }

  /** The pane's heading takes the focus, after a change the user made. */
  focusPane(): void {
    void tick().then(() => this.deps.focusHeading?.());
  }

  /**
   * After a change the user did not make (a run that ends, a run that starts by itself): the heading takes the
   * focus only when nothing holds it, that is when the change took the focused element away.
   */
  focusPaneIfFree(): void {
    void tick().then(() => {
      if (this.deps.focusFree?.() ?? true) this.deps.focusHeading?.();
    });
  }

  /** The fix page's run view shows this run. */
  showsRunView(run: RunState): boolean {
    return this.page === 'fix' && this.runView === run && !this.recoverOpen && !this.phoneView;
  }

  /** Opening the settings: the helper shows as being checked until the status answers. */
  async refreshSettings(): Promise<void> {
    this.helper = 'checking';
    await this.refreshStatus();
    if ((this.helper as string) === 'pipe') await this.loadPrefs();
  }

  showFlagged(automatic = false): void {
    if (this.flagged.length === 0) return;
    const finishedRun = !!this.runView && !this.runView.active;
    if (this.page !== 'fix' || finishedRun) this.goToPage('fix', automatic);
    void tick().then(() => this.deps.focusFirstFlagged?.());
  }

  notifyUser(title: string, body: string): void {
    if (!inApp() || this.deps.phone) return;
    void framework.notify(title, body);
  }

  async setLang(lang: Lang): Promise<void> {
    if (!isLang(lang)) return;
    this.#wantedLang = lang;
    if (lang !== this.lang) {
      // The page switches once the new texts are there; a choice made meanwhile wins.
      try {
        await loadTable(lang);
      } catch {
        return; // logged where it is loaded
      }
      if (this.#wantedLang !== lang) return;
    }
    this.deps.store.set(KEYS.locale, lang);
    if (lang === this.lang) return;
    this.lang = lang;
    this.deps.root?.setAttribute('lang', lang);
    void core.setLocale(lang).then(async () => {
      await this.refreshStatus();
      await this.refreshHistory();
    });
  }

  setAppearance(choice: Appearance): void {
    this.appearance = choice;
    if (choice === 'system') this.deps.store.remove(KEYS.theme);
    else this.deps.store.set(KEYS.theme, choice);
    this.deps.root?.setAttribute('data-theme', this.dark ? 'dark' : 'light');
    void framework.setWindowTheme(choice === 'system' ? null : choice);
  }

  systemThemeChanged(dark: boolean): void {
    this.systemDark = dark;
    this.deps.root?.setAttribute('data-theme', this.dark ? 'dark' : 'light');
  }

  /** Pushes the tray's state, tooltip and menu labels in the current language. */
  pushTray(): void {
    if (!inApp()) return;
    const t = this.t;
    const state = this.trayState;
    void core.setTray(state, t.trayTip(state, this.flagged.length, this.allDeliberate), [t.tray.open, t.tray.fix, t.tray.quit], this.deps.reducedMotion());
  }

  closeTour(): void {
    this.deps.store.set(KEYS.tourSeen, '1');
    this.tourOpen = false;
    // Only the tour that greeted a first launch picks the start page; one opened from Settings leaves it be.
    const first = this.firstLaunch;
    this.firstLaunch = false;
    if (first) this.chooseStartPage(true);
  }

  /** A chat-only action that needs an account: the sign-in dialog first, the action after a successful sign-in. */
  requestSignIn(then: () => void): void {
    this.signInRequest = { then };
  }

  /** The recover screen, searching at once when there is a query (the chat's "Show all"). */
  openRecover(query = ''): void {
    if (this.page !== 'fix') this.goToPage('fix');
    this.phoneView = null;
    this.recoverQuery = query;
    this.recoverOpen = true;
  }

  /** The phone check from the fix page's tile: no phone asked for it, so there is no link (an empty id). */
  openPhoneCheck(): void {
    if (this.page !== 'fix') this.goToPage('fix');
    this.recoverOpen = false;
    this.phoneView = { id: '' };
  }

  // The run code loads apart from the start; once it is there, a run starts in the same task as the click.
  startRun(params: Json, inChat?: boolean, displayText?: string, background = false): Promise<RunState | null> {
    const start = (runs: typeof import('./run.svelte')) => runs.startRun(this, params, inChat, displayText, background);
    const runs = runCode.value;
    return runs ? start(runs) : runCode.load().then(start, () => null);
  }

  stopRun(): void {
    this.#withRuns((runs) => runs.stopRun(this));
  }

  startAssist(run: RunState): void {
    this.#withRuns((runs) => runs.startAssist(this, run));
  }

  #withRuns(use: (runs: typeof import('./run.svelte')) => void): void {
    const runs = runCode.value;
    if (runs) use(runs);
    else runCode.load().then(use, () => {});
  }

  /** The history page, with one run's entry open. */
  openHistoryFor(runId: string): void {
    this.goToPage('past');
    if (runId) this.historyFocus = runId;
  }

  async stopWatch(): Promise<void> {
    await core.watchStop();
  }

  /** Sends the next queued chat message once nothing holds it back; the chat screen fills the queue. */
  sendNextQueued(): void {
    if (this.queue.length === 0 || !queueMayLeave(this.turns, !!this.activeRun?.active, this.online)) return;
    const [next, ...rest] = this.queue;
    this.queue = rest;
    this.sendChatText(next.text, false);
  }

  /** A chat message typed while a run is busy; it leaves after that run has ended. */
  queueMessage(message: string): void {
    this.queue.push({ id: ++this.#queued, text: message });
  }

  /** A chat message: starts a chat run now, or waits in the queue while a run is active. */
  sendChatText(message: string, fresh: boolean): void {
    if (fresh) this.newConversation();
    if (this.activeRun?.active) {
      this.queueMessage(message);
      return;
    }
    void this.startRun({ category: 'freeform', text: message, conversation_id: this.conversationId }, true, message);
  }

  /** A new conversation, optionally opened by an earlier result the assistant should know about. */
  newConversation(prior?: Json): void {
    this.conversationId = this.#uuid();
    if (prior) this.turns.push({ kind: 'prior', result: prior as Json });
  }

  // Flagged problems kept away by the user, and taking that back.
  async keepProblem(f: Flagged, forGood: boolean): Promise<void> {
    let error: string | undefined;
    try {
      const p = await core.dismiss(f.category, f.root_cause, false);
      if (isObj(p)) this.prefs = p;
      this.flagged = this.flagged.filter((x) => x.category !== f.category || x.root_cause !== f.root_cause);
      if (this.flagged.length <= 3) this.noticedExpanded = false;
    } catch (err) {
      error = typeof err === 'string' ? err : String(err);
    }
    this.#showFeedback({ problem: f, forGood, error });
  }

  async undismiss(category: string, rootCause: string): Promise<void> {
    this.#clearFeedback();
    try {
      const p = await core.dismiss(category, rootCause, true);
      if (isObj(p)) this.prefs = p;
    } catch {
      await this.loadPrefs();
    }
    await this.refreshStatus();
  }

  #showFeedback(f: DismissFeedback): void {
    this.#clearFeedback();
    this.dismissFeedback = f;
    this.#feedbackTimer = this.timers.setTimeout(() => {
      this.#feedbackTimer = null;
      this.dismissFeedback = null;
      this.deps.feedbackExpired?.();
    }, DISMISS_FEEDBACK_MS);
  }
  #clearFeedback(): void {
    if (this.#feedbackTimer !== null) this.timers.clearTimeout(this.#feedbackTimer);
    this.#feedbackTimer = null;
    this.dismissFeedback = null;
  }

  /** "Yes" on the first-check offer: one repair per fixable category, until one does not end well. */
  async fixFirstCheck(categories: string[]): Promise<void> {
    this.firstCheck = null;
    // The first repair is the user's "Yes"; each later one starts by itself when the one before ends.
    for (const [i, category] of categories.entries()) {
      const run = await this.startRun({ category }, false, undefined, i > 0);
      if (!run || !run.good) return;
    }
  }

  newChat(): void {
    if (this.activeRun?.inChat) {
      this.queue = [];
      return;
    }
    this.turns = [];
    this.queue = [];
    this.conversationId = this.#uuid();
    void core.forgetChats();
  }

  // Core events.
  onServiceEvent(payload: unknown): void {
    if (!isObj(payload)) return;
    const kind = text(payload.event);
    const { event: _drop, ...rest } = payload;
    void _drop;
    switch (kind) {
      case 'flagged': {
        const entry = rest as unknown as Flagged;
        const i = this.flagged.findIndex((f) => f.category === entry.category && f.root_cause === entry.root_cause);
        if (i >= 0) this.flagged[i] = entry;
        else this.flagged.push(entry);
        this.lastCheckAt = this.deps.now();
        if (!this.prefs) void this.loadPrefs();
        return;
      }
      case 'cleared': {
        const category = text(payload.category);
        const root = typeof payload.root_cause === 'string' ? payload.root_cause : null;
        this.flagged = this.flagged.filter((f) => f.category !== category || (root !== null && f.root_cause !== root));
        if (this.flagged.length <= 3) this.noticedExpanded = false;
        this.lastCheckAt = this.deps.now();
        return;
      }
      case 'phone_link': {
        const id = text(payload.id);
        if ((this.phoneView && this.phoneView.id === id) || this.deps.phone || this.deps.os === 'linux') return;
        this.goToPage('fix');
        this.phoneView = { id, platform: text(payload.platform) || undefined, model: text(payload.model) || undefined };
        return;
      }
      case 'phone_link_closed':
        if (this.phoneView && this.phoneView.id === text(payload.id)) this.phoneView.gone = true;
        return;
      case 'watch':
        this.watch = isObj(payload.watch) ? payload.watch : null;
        return;
      case 'watch_done': {
        this.watch = null;
        const result = isObj(payload.result) ? payload.result : {};
        const summary = text(result.summary);
        this.banner = { tone: result.status === 'healthy' ? 'ok' : 'calm', text: summary, run: result };
        this.notifyUser(this.t.watchDoneTitle, summary);
        void this.refreshHistory();
        return;
      }
      default: {
        if (!isObj(payload.result)) return;
        const result = payload.result;
        const summary = text(result.summary);
        this.banner = { tone: 'ok', text: this.t.bgFixedBanner(summary) };
        this.notifyUser(result.status === 'fixed' ? this.t.notifyFixedTitle : this.t.notifyProblemTitle, summary);
        void this.refreshHistory();
      }
    }
  }

  onTrayFix(payload: unknown): void {
    void this.startRun({ category: typeof payload === 'string' && payload ? payload : 'internet' }, false);
  }

  onTrayOpen(): void {
    if (!this.#busyWithPage()) this.showFlagged();
    void this.refreshStatusLight();
  }

  /** Window focus, and the document becoming visible or hidden. */
  onFocus(): void {
    if (this.#hidden) this.#shownAgain();
    else void this.refreshStatusLight();
  }
  onVisibility(visible: boolean): void {
    if (!visible) {
      this.#hidden = true;
      return;
    }
    if (this.#hidden) this.#shownAgain();
    else void this.refreshStatusLight();
  }
  #shownAgain(): void {
    this.#hidden = false;
    void this.refreshStatusLight().then(() => this.chooseStartPage(false));
  }

  #listen(): void {
    const add = (name: string, fn: (p: unknown) => void) =>
      void listen(name, fn).then((u) => this.#unlisten.push(u));
    add('service-event', (p) => this.onServiceEvent(p));
    add('tray-fix', (p) => this.onTrayFix(p));
    add('tray-open', () => this.onTrayOpen());
    add('window-closed', () => this.newChat());
    add('uninstall-request', () => this.helperDialog.show('uninstall'));
  }

  #startTimers(): void {
    const d = this.deps;
    this.#timers.push(d.setInterval(() => (this.clock = d.now()), 30_000));
    this.#timers.push(
      d.setInterval(() => {
        if (d.visible()) void this.refreshStatusLight();
      }, 60_000)
    );
    this.#timers.push(d.setInterval(() => this.versionCheck(), 24 * 3600_000));
  }

  #uuid(): string {
    if (this.deps.uuid) return this.deps.uuid();
    return globalThis.crypto?.randomUUID?.() ?? Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  }
}
