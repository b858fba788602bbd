// The update banner, the update-required screen and the update itself, over the version record the shell keeps.
import { core, framework } from './commands';
import { KEYS } from './storage';
import { DOWNLOAD_PAGE, latestFrom, updateAvailable, updateRequired, type Latest } from './updates';
import type { Shell } from './shell.svelte';

export class Updates {
  busy = $state(false);
  failed = $state(false);
  readonly #shell: Shell;

  constructor(shell: Shell) {
    this.#shell = shell;
  }

  get latest(): Latest | null {
    return latestFrom(this.#shell.versionInfo, this.#shell.deps.os);
  }
  get available(): boolean {
    return updateAvailable(this.latest, this.#shell.appVersion, this.#shell.updateDismissed);
  }
  get required(): boolean {
    return updateRequired(this.latest, this.#shell.appVersion, this.#shell.assistant);
  }

  /** Hides the banner until a later version is published. */
  dismiss(): void {
    const version = this.latest?.version;
    if (!version) return;
    this.#shell.deps.store.set(KEYS.updateDismissed, version);
    this.#shell.updateDismissed = version;
  }

  /** Installs the update; the application restarts on success, so only failures come back. */
  async updateNow(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    this.failed = false;
    try {
      await core.updateNow();
    } catch (err) {
      // No application update to install: the helper service may be what is out of date.
      this.failed = err === 'no_update' ? !(await this.#shell.helperDialog.check()) : true;
    }
    this.busy = false;
  }

  download(): void {
    void framework.openUrl(this.latest?.url ?? DOWNLOAD_PAGE);
  }
}
