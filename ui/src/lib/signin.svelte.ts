// Signing in through the browser: ask the core for a flow, open its address, and poll until it is done.
// Every press, cancel and removal takes a new sequence number, so only the latest attempt changes the panel.
import { core, framework } from './commands';
import { Sequence } from './sequence';
import { isObj, text } from './runrules';

export const SIGN_IN_POLL_MS = 2000;
export const SIGN_IN_FLOW_MS = 600_000;

export type SignInState = 'idle' | 'busy' | 'wait' | 'expired' | 'unreachable';

export interface SignInDeps {
  now: () => number;
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (h: unknown) => void;
  /** Calls back when the document becomes visible again; answers the unsubscribe. */
  onVisible: (fn: () => void) => () => void;
  onSuccess: () => void;
}

export class SignInFlow {
  state = $state<SignInState>('idle');
  url = '';
  readonly #deps: SignInDeps;
  readonly #seq = new Sequence();

  constructor(deps: SignInDeps) {
    this.#deps = deps;
  }

  get busy(): boolean {
    return this.state === 'busy';
  }

  async press(other: boolean, lang: string): Promise<void> {
    if (this.state === 'busy') return;
    const token = this.#seq.next();
    this.state = 'busy';
    if (other) await core.signOut();
    const answer = await core.signIn(lang);
    if (!this.#seq.isCurrent(token)) return;
    const a = isObj(answer) ? answer : {};
    const flow = text(a.flow);
    if ('error' in a || !flow || !text(a.url)) {
      this.state = 'unreachable';
      return;
    }
    this.url = text(a.url);
    void framework.openUrl(this.url);
    this.state = 'wait';
    await this.#poll(token, flow, this.#deps.now());
  }

  cancel(): void {
    this.#seq.invalidate();
    this.state = 'idle';
  }

  openAgain(): void {
    if (this.url) void framework.openUrl(this.url);
  }

  /** The panel is gone: any polling ends with it. */
  destroy(): void {
    this.#seq.invalidate();
  }

  async #poll(token: number, flow: string, opened: number): Promise<void> {
    for (;;) {
      await this.#pause(SIGN_IN_POLL_MS);
      if (!this.#seq.isCurrent(token)) return;
      if (this.#deps.now() - opened >= SIGN_IN_FLOW_MS) break;
      const answer = await core.signInPoll(flow);
      if (!this.#seq.isCurrent(token)) return;
      const status = isObj(answer) ? answer.status : undefined;
      if (status === undefined || status === null || status === 'pending') continue;
      if (status === 'done') {
        this.#seq.invalidate();
        this.state = 'idle';
        this.#deps.onSuccess();
        return;
      }
      break;
    }
    if (this.#seq.isCurrent(token)) this.state = 'expired';
  }

  /** Waits, or less when the user comes back from the browser. */
  #pause(ms: number): Promise<void> {
    return new Promise((resolve) => {
      let unsubscribe = () => {};
      const done = () => {
        this.#deps.clearTimeout(timer);
        unsubscribe();
        resolve();
      };
      const timer = this.#deps.setTimeout(done, ms);
      unsubscribe = this.#deps.onVisible(done);
    });
  }
}
