// The recover screen's state: earlier copies, search and comparison, and what happens to each found item.
import { core } from './commands';
import { Sequence } from './sequence';
import { isObj, objects, text, type Json } from './runrules';
import { folderArg, QUERY_MAX, type Folder } from './recover';
import { Previews, type BlobDeps } from './previews.svelte';

export const COPIED_MS = 2000;

export type ItemState = {
  busy?: 'restore' | 'undo';
  step?: string;
  stopping?: boolean;
  /** The user stopped the restore and the partial copy was removed. */
  stopped?: boolean;
  error?: string;
  /** Opening the file manager at the copy failed: what to tell the user instead. */
  note?: string;
  path?: string;
  run_id?: string;
};
export interface RecoverDeps extends BlobDeps {
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (h: unknown) => void;
  writeClipboard: (text: string) => Promise<void>;
  focusOutput?: () => void;
  focusQuery?: () => void;
  focusItem?: (id: string) => void;
  /** Opens the file manager at a path; answers null, or the note to show when it could not. */
  reveal: (path: string) => Promise<string | null>;
}

const errorOf = (err: unknown) => (typeof err === 'string' ? err : String(err));

export class RecoverScreen {
  query = $state('');
  folder = $state<Folder>('anywhere');
  searching = $state(false);
  comparing = $state(false);
  error = $state('');
  search = $state<{ answer: Json; query: string } | null>(null);
  compare = $state<Json | null>(null);
  points = $state<Json[]>([]);
  items = $state<Record<string, ItemState>>({});
  readonly previews: Previews;
  copied = $state<'regular' | 'extensive' | null>(null);
  fileHistory = $state<'button' | 'ask' | 'failed'>('button');

  readonly #deps: RecoverDeps;
  readonly #seq = new Sequence();
  readonly #pointSeq = new Sequence();
  #copiedTimer: unknown = null;
  #alive = true;

  constructor(deps: RecoverDeps) {
    this.#deps = deps;
    this.previews = new Previews(deps);
  }

  open(startQuery = ''): void {
    void this.loadPoints();
    if (startQuery.trim()) {
      this.query = Array.from(startQuery).slice(0, QUERY_MAX).join('');
      void this.runSearch();
    }
  }

  /** Leaving the screen: a running search is cancelled, late answers change nothing, previews are released. */
  leave(): void {
    this.#alive = false;
    if (this.searching) {
      this.#seq.invalidate();
      void core.cancel();
    }
    this.previews.close();
    if (this.#copiedTimer !== null) this.#deps.clearTimeout(this.#copiedTimer);
  }

  setFolder(folder: Folder): void {
    if (folder === this.folder) return;
    this.folder = folder;
    void this.loadPoints();
  }

  async loadPoints(): Promise<void> {
    this.points = [];
    const token = this.#pointSeq.next();
    const answer = await core.recoverPoints(folderArg(this.folder));
    if (!this.#pointSeq.isCurrent(token) || !isObj(answer)) return;
    this.points = objects(answer.points);
  }

  #clearOutput(): void {
    this.error = '';
    this.search = null;
    this.compare = null;
    this.items = {};
    this.previews.clear();
  }

  async runSearch(): Promise<void> {
    const query = this.query.trim();
    if (!query || this.searching) return;
    const token = this.#seq.next();
    this.searching = true;
    this.#clearOutput();
    try {
      const answer = await core.recoverSearch(query, folderArg(this.folder));
      if (this.#seq.isCurrent(token)) this.search = { answer: isObj(answer) ? answer : {}, query };
    } catch (err) {
      if (this.#seq.isCurrent(token)) this.error = errorOf(err);
    }
    if (!this.#seq.isCurrent(token)) return;
    this.searching = false;
    if (this.#alive) this.#deps.focusOutput?.();
  }

  async runCompare(point: Json): Promise<void> {
    if (this.searching) return;
    const token = this.#seq.next();
    this.searching = true;
    this.comparing = true;
    this.#clearOutput();
    try {
      const when = typeof point.when === 'string' ? point.when : undefined;
      const answer = await core.recoverMissing(text(point.source), folderArg(this.folder), when);
      if (this.#seq.isCurrent(token)) this.compare = isObj(answer) ? answer : {};
    } catch (err) {
      if (this.#seq.isCurrent(token)) this.error = errorOf(err);
    }
    if (!this.#seq.isCurrent(token)) return;
    this.searching = false;
    this.comparing = false;
    if (this.#alive) this.#deps.focusOutput?.();
  }

  stop(): void {
    this.#seq.invalidate();
    void core.cancel();
    this.searching = false;
    this.comparing = false;
    this.#deps.focusQuery?.();
  }

  async restore(id: string): Promise<void> {
    if (this.items[id]?.busy) return;
    this.items[id] = { busy: 'restore' };
    try {
      const answer = await core.recoverRestore(id, (m) => {
        const s = this.items[id];
        if (s?.busy === 'restore' && isObj(m)) s.step = text(m.step);
      });
      const a = isObj(answer) ? answer : {};
      const path = text(a.path);
      this.items[id] = { path, run_id: text(a.run_id) };
      if (!this.#alive) return;
      if (path) void this.reveal(id);
      this.#deps.focusItem?.(id);
    } catch (err) {
      const stopped = this.items[id]?.stopping === true;
      this.items[id] = stopped ? { stopped: true } : { error: errorOf(err) };
    }
  }

  /** Shows the restored copy in the file manager; a failure leaves a note under the item. */
  async reveal(id: string): Promise<void> {
    const path = this.items[id]?.path;
    if (!path) return;
    const note = await this.#deps.reveal(path);
    const now = this.items[id];
    if (now?.path === path) now.note = note ?? undefined;
  }

    stopRestore(id: string): void {
    const s = this.items[id];
    if (s?.busy !== 'restore' || s.stopping) return;
    s.stopping = true;
    void core.cancel();
  }

  async undo(id: string): Promise<void> {
    const s = this.items[id];
    if (!s?.run_id || s.busy) return;
    s.busy = 'undo';
    s.error = undefined;
    try {
      await core.rollback(s.run_id, null);
      this.items[id] = {};
    } catch (err) {
      const now = this.items[id];
      if (now) {
        now.busy = undefined;
        now.error = errorOf(err);
      }
    }
  }

  async copy(which: 'regular' | 'extensive', command: string): Promise<void> {
    try {
      await this.#deps.writeClipboard(command);
    } catch {
      return;
    }
    if (this.#copiedTimer !== null) this.#deps.clearTimeout(this.#copiedTimer);
    this.copied = which;
    this.#copiedTimer = this.#deps.setTimeout(() => {
      this.#copiedTimer = null;
      this.copied = null;
    }, COPIED_MS);
  }

  async openFileHistory(): Promise<void> {
    try {
      await core.openFileHistory();
      this.fileHistory = 'button';
    } catch {
      this.fileHistory = 'failed';
    }
  }
}
