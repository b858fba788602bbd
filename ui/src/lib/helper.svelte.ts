// The dialog that sets up or updates the Tinkerly helper service, or removes the application.
import { core } from './commands';
import type { Strings } from './i18n';

export type HelperKind = 'none' | 'missing' | 'outdated' | 'uninstall';

export class HelperDialog {
  kind = $state<HelperKind>('none');
  busy = $state(false);
  error = $state('');
  readonly #refreshStatus: () => Promise<void>;

  constructor(refreshStatus: () => Promise<void>) {
    this.#refreshStatus = refreshStatus;
  }

  get open(): boolean {
    return this.kind !== 'none';
  }

  /** Asks whether the helper is missing or outdated and offers the set-up when it is; answers whether it opened. */
  async check(): Promise<boolean> {
    const need = await core.helperNeeded();
    if (need !== 'missing' && need !== 'outdated') return false;
    this.show(need);
    return true;
  }

  show(kind: Exclude<HelperKind, 'none'>): void {
    this.kind = kind;
    this.error = '';
  }

  close(): void {
    if (!this.busy) this.kind = 'none';
  }

  async confirm(t: Strings): Promise<void> {
    if (this.busy || !this.open) return;
    const uninstall = this.kind === 'uninstall';
    this.busy = true;
    this.error = '';
    try {
      if (uninstall) {
        await core.helperUninstall(t.setup.uninstallPrompt);
      } else {
        await core.helperInstall(t.setup.prompt);
        await core.helperNeeded();
      }
      this.kind = 'none';
      if (!uninstall) void this.#refreshStatus();
    } catch (err) {
      // "cancelled": the user closed the system's password prompt, which needs no words.
      const message = typeof err === 'string' ? err : String(err);
      if (message !== 'cancelled') this.error = uninstall ? t.setup.uninstallFailed(message) : t.setup.failed(message);
    }
    this.busy = false;
  }
}
