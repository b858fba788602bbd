// Every call the page makes to the core, with what a failure turns into before a screen sees it.
import { invoke, ipc, errorText, NOT_CONNECTED } from './ipc';

type Args = Record<string, unknown>;
type Json = unknown;

/** Failure written to the console; the caller sees a settled call. */
async function logged(cmd: string, args: Args = {}): Promise<void> {
  try {
    await invoke(cmd, args);
  } catch (err) {
    if (err !== NOT_CONNECTED) console.warn(`${cmd} failed: ${errorText(err)}`);
  }
}

/** Failure swallowed silently. */
async function ignored<T>(cmd: string, args: Args = {}): Promise<T | undefined> {
  try {
    return await invoke<T>(cmd, args);
  } catch {
    return undefined;
  }
}

/** Failure becomes a neutral value. */
async function orValue<T>(cmd: string, args: Args, fallback: T): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch {
    return fallback;
  }
}

/** Only keys with a value: an optional folder is left out for "anywhere". */
function withOptional(base: Args, optional: Args): Args {
  const out = { ...base };
  for (const [k, v] of Object.entries(optional)) if (v !== undefined && v !== null && v !== '') out[k] = v;
  return out;
}

export interface ProgressChannel<T> {
  channel: unknown;
  /** Stops delivery: progress that trails the answer must not overwrite a finished view. */
  close(): void;
}

/** A progress channel for one call; messages reach the handler in sending order until it is closed. */
export function progressChannel<T>(onMessage: (m: T) => void): ProgressChannel<T> {
  // Closing also lets go of the handler, so a channel the framework still holds keeps no finished run alive.
  let handler: ((m: T) => void) | null = onMessage;
  const deliver = (m: T) => {
    handler?.(m);
  };
  const bridge = ipc();
  const channel = bridge ? new bridge.Channel<T>(deliver) : { onmessage: deliver };
  return {
    channel,
    close() {
      handler = null;
    }
  };
}

async function withChannel<R, T>(cmd: string, args: Args, key: string, onMessage: (m: T) => void): Promise<R> {
  const ch = progressChannel<T>(onMessage);
  try {
    return await invoke<R>(cmd, { ...args, [key]: ch.channel });
  } finally {
    ch.close();
  }
}

// Time the last run or rollback settled, answered or failed; the start-page rule waits a minute after it.
let lastRunSettled = 0;
let now: () => number = () => Date.now();
export function lastRunSettledAt(): number {
  return lastRunSettled;
}
export function setClientClock(clock: () => number): void {
  now = clock;
}
async function settles<T>(p: Promise<T>): Promise<T> {
  try {
    return await p;
  } finally {
    lastRunSettled = now();
  }
}

export type Step = { step: string; pct?: number };

export const core = {
  status: () => invoke<Json>('status'),
  run: (params: Args, onProgress: (m: Step) => void) =>
    settles(withChannel<Json, Step>('run', { params }, 'onProgress', onProgress)),
  cancel: () => logged('cancel'),
  rollback: (runId: string, language: string | null) => settles(invoke<Json>('rollback', { runId, language })),
  firstScan: async (): Promise<Json | undefined> => {
    const answer = await invoke<unknown>('first_scan');
    return answer && typeof answer === 'object' && 'run_id' in answer ? answer : undefined;
  },
  history: () => invoke<Json[]>('history'),
  dismiss: (category: string, rootCause: string, again: boolean) => invoke<Json>('dismiss', { category, rootCause, again }),
  prefs: () => orValue<Json | null>('prefs', {}, null),
  setPrefs: (set: Args) => invoke<Json>('prefs', { set }),
  watchStop: () => logged('watch_stop'),
  forgetChats: () => logged('forget_chats'),
  chatEvent: (conversationId: string | null | undefined, action: string, label: string | null) => {
    if (!conversationId) return;
    void ignored('chat_event', { conversationId, action, label });
  },
  reportProblem: (a: { runIds: string[]; conversationId: string | null; messages: unknown[]; comment: string; send: boolean }) =>
    invoke<Json>('report_problem', a),
  saveReport: (name: string, doc: unknown, json: string) => invoke<string>('save_report', { name, doc, json }),
  restart: () => invoke<void>('restart'),
  windowEffect: () => ignored<string>('window_effect'),
  setLocale: (locale: string) => logged('set_locale', { locale }),
  setTray: (state: string, tooltip: string, labels: string[], still: boolean) =>
    logged('set_tray', { state, tooltip, labels, still }),
  trayPromote: () => orValue<boolean>('tray_promote', {}, false),
  trayDecline: () => logged('tray_decline'),
  a11yStatus: () => orValue<Json>('a11y_status', {}, { needed: false, trusted: true }),
  routerLogin: (app: string, page: string, secret: string) => invoke<Json>('router_login', { app, page, secret }),
  sttAvailable: () => orValue<boolean>('stt_available', {}, false),
  sttModel: (onProgress: (m: { done: number; total: number }) => void) =>
    withChannel<void, { done: number; total: number }>('stt_model', {}, 'onProgress', onProgress),
  sttStart: () => invoke<void>('stt_start'),
  sttStop: (lang: string) => invoke<{ text: string; lang: string }>('stt_stop', { lang }),
  recoverPoints: async (folder?: string | null) => {
    try {
      return await invoke<Json>('recover_points', withOptional({}, { folder }));
    } catch (err) {
      console.warn(`recover_points failed: ${errorText(err)}`);
      return undefined;
    }
  },
  recoverSearch: (query: string, folder?: string | null) => invoke<Json>('recover_search', withOptional({ query }, { folder })),
  recoverPreview: (id: string) => orValue<Json>('recover_preview', { id }, { kind: 'none' }),
  recoverRestore: (id: string, onProgress: (m: Step) => void) =>
    withChannel<Json, Step>('recover_restore', { id }, 'onProgress', onProgress),
  recoverMissing: (source: string, folder?: string | null, when?: string | null) =>
    invoke<Json>('recover_missing', withOptional({ source }, { folder, when })),
  openFileHistory: () => invoke<void>('open_file_history'),
  signIn: (lang: string) => orValue<Json>('sign_in', { lang }, { error: 'unreachable' }),
  signInPoll: (flow: string) => orValue<Json>('sign_in_poll', { flow }, { error: 'unreachable' }),
  signOut: () => logged('sign_out'),
  deleteAccount: () => orValue<Json>('delete_account', {}, { error: 'unreachable' }),
  versionInfo: () => ignored<Json>('version_info'),
  updateNow: () => invoke<void>('update_now'),
  helperNeeded: () => orValue<string | null>('helper_needed', {}, null),
  helperInstall: (prompt: string) => invoke<void>('helper_install', { prompt }),
  helperUninstall: (prompt: string) => invoke<void>('helper_uninstall', { prompt }),
  helperMenu: (label: string) => ignored<void>('helper_menu', { label }),
  phoneCheck: () => ignored<Json>('phone_check'),
  linkReport: (report: { id: string; state: string; summary?: string; findings?: unknown }) =>
    ignored<Json>('link_report', { report })
};

// Framework operations.
export const framework = {
  appVersion: () => ignored<string>('plugin:app|version'),
  windowTheme: () => ignored<'light' | 'dark'>('plugin:window|theme'),
  setWindowTheme: (theme: 'light' | 'dark' | null) => logged('plugin:window|set_theme', { theme }),
  startDragging: () => ignored<void>('plugin:window|start_dragging'),
  /** Shows a system notification, asking for permission first when it has not been granted. */
  async notify(title: string, body: string): Promise<void> {
    let granted = await orValue<boolean>('plugin:notification|is_permission_granted', {}, false);
    if (!granted) granted = (await orValue<string>('plugin:notification|request_permission', {}, 'denied')) === 'granted';
    if (granted) await logged('plugin:notification|notify', { title, body });
  },
  openUrl: (url: string) => logged('plugin:opener|open_url', { url }),
  /** True once the file manager shows the file; false when the opener failed. */
  revealFile: async (path: string): Promise<boolean> => {
    try {
      await invoke('plugin:opener|reveal_item_in_dir', { path });
      return true;
    } catch (err) {
      if (err !== NOT_CONNECTED) console.warn(`reveal failed: ${errorText(err)}`);
      return false;
    }
  }
};

/** Subscribes to a core event for the window's life; outside the application nothing is delivered. */
export async function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  const bridge = ipc();
  if (!bridge) return () => {};
  try {
    // The framework hands each listener the event record {event, payload}.
    return await bridge.listen(event, (e) => handler(e && typeof e === 'object' ? (e as { payload?: unknown }).payload : undefined));
  } catch (err) {
    console.warn(`listen ${event} failed: ${errorText(err)}`);
    return () => {};
  }
}
