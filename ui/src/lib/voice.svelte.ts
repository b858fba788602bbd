// Speaking to the chat: set up the speech model, record, and write down what was said into the reply field.
import type { Strings } from './i18n';

export const VOICE_LIMIT_S = 60;
export type VoiceState = 'idle' | 'load' | 'rec' | 'busy';
export const VOICE_ERRORS = ['no_mic', 'mic_denied', 'offline', 'download', 'nothing'] as const;

export interface VoiceDeps {
  sttModel: (onProgress: (m: { done: number; total: number }) => void) => Promise<void>;
  sttStart: () => Promise<void>;
  sttStop: (lang: string) => Promise<{ text: string; lang: string }>;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
  /** The page's language code, for the transcription. */
  lang: () => string;
  /** Adds the transcript to the reply field. */
  append: (text: string) => void;
  /** Puts the focus into the reply field. */
  focus: () => void;
}

const code = (err: unknown) => (typeof err === 'string' ? err : 'failed');

/** Set-up progress as a whole percentage; nothing is known while the size is not. */
export function setupPercent(m: { done?: unknown; total?: unknown }): number {
  const done = typeof m.done === 'number' ? m.done : 0;
  const total = typeof m.total === 'number' ? m.total : 0;
  return total > 0 ? Math.min(100, Math.max(0, Math.floor((done / total) * 100))) : 0;
}

/** The reply field after a transcript: appended after the trimmed text and one blank, or alone. */
export function appendHeard(field: string, heard: string): string {
  const kept = field.trim();
  return kept ? kept + ' ' + heard : heard;
}

export class Voice {
  state = $state<VoiceState>('idle');
  error = $state('');
  percent = $state(0);
  seconds = $state(0);
  readonly #deps: VoiceDeps;
  #timer: unknown = null;
  // Bumped when the chat page is left: a set-up that finishes afterwards must not leave the microphone on.
  #visit = 0;

  constructor(deps: VoiceDeps) {
    this.#deps = deps;
  }

  get disabled(): boolean {
    return this.state === 'load' || this.state === 'busy';
  }

  /** The microphone button. */
  press(): void {
    if (this.state === 'idle') void this.#record();
    else if (this.state === 'rec') void this.stop();
  }

  async #record(): Promise<void> {
    const visit = this.#visit;
    this.error = '';
    this.percent = 0;
    this.state = 'load';
    try {
      await this.#deps.sttModel((m) => {
        if (visit === this.#visit) this.percent = setupPercent(m);
      });
      if (visit !== this.#visit) return;
      await this.#deps.sttStart();
    } catch (err) {
      if (visit !== this.#visit) return;
      this.state = 'idle';
      this.error = code(err);
      return;
    }
    if (visit !== this.#visit) {
      // The page was left while the microphone opened: close it again and drop what it heard.
      void this.#deps.sttStop('').catch(() => {});
      return;
    }
    this.seconds = 0;
    this.state = 'rec';
    this.#timer = this.#deps.setInterval(() => {
      this.seconds += 1;
      if (this.seconds >= VOICE_LIMIT_S) void this.stop();
    }, 1000);
  }

  /** Ends the recording (the button, or the time limit) and writes down what was said. */
  async stop(): Promise<void> {
    if (this.state !== 'rec') return;
    this.#stopTimer();
    this.state = 'busy';
    try {
      const answer = await this.#deps.sttStop(this.#deps.lang());
      const heard = typeof answer?.text === 'string' ? answer.text.trim() : '';
      if (heard) this.#deps.append(heard);
      else this.error = 'nothing';
    } catch (err) {
      this.error = code(err);
    }
    this.state = 'idle';
    this.#deps.focus();
  }

  /** Leaving the chat page: a running recording is stopped and its outcome ignored. */
  leave(): void {
    this.#visit++;
    this.#stopTimer();
    if (this.state === 'rec') void this.#deps.sttStop('').catch(() => {});
    if (this.state !== 'busy') this.state = 'idle';
  }

  clearError(): void {
    this.error = '';
  }

  /** The line above the field, empty when there is nothing to say. */
  line(t: Strings): string {
    if (this.state === 'load') return t.voiceSetup(this.percent);
    if (this.state === 'rec') return t.voiceListening + ' ' + clock(this.seconds);
    if (this.state === 'busy') return t.voiceBusy;
    if (!this.error) return '';
    const known = (VOICE_ERRORS as readonly string[]).includes(this.error) ? this.error : 'failed';
    return t.voiceError[known as keyof Strings['voiceError']];
  }

  #stopTimer(): void {
    if (this.#timer !== null) this.#deps.clearInterval(this.#timer);
    this.#timer = null;
  }
}

/** Minutes and two-digit seconds: 0:07. */
export const clock = (s: number) => Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
