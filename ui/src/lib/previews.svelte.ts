// The open previews of found items: the recover screen's list and the chat's found files share this.
import { core } from './commands';
import { previewOf, PDF_TYPE, type Preview } from './recover';

export type ShownPreview = Exclude<Preview, { kind: 'pdf' }> | { kind: 'pdf'; url: string };

export interface BlobDeps {
  blobUrl: (bytes: Uint8Array, type: string) => string;
  revokeUrl: (url: string) => void;
}

export const browserBlobs: BlobDeps = {
  blobUrl: (bytes, type) => URL.createObjectURL(new Blob([bytes.slice().buffer], { type })),
  revokeUrl: (url) => URL.revokeObjectURL(url)
};

export class Previews {
  shown = $state<Record<string, ShownPreview>>({});
  readonly #deps: BlobDeps;
  #closed = false;

  constructor(deps: BlobDeps) {
    this.#deps = deps;
  }

  async toggle(id: string): Promise<void> {
    if (this.shown[id]) {
      this.drop(id);
      return;
    }
    if (this.#closed) return;
    this.shown[id] = { kind: 'loading' };
    const preview = previewOf(await core.recoverPreview(id));
    // Closed, or toggled off meanwhile: the answer is not shown and no blob is made for it.
    if (this.shown[id]?.kind !== 'loading' || this.#closed) return;
    this.shown[id] = preview.kind === 'pdf' ? { kind: 'pdf', url: this.#deps.blobUrl(preview.bytes, PDF_TYPE) } : preview;
  }

  drop(id: string): void {
    const p = this.shown[id];
    if (p?.kind === 'pdf') this.#deps.revokeUrl(p.url);
    delete this.shown[id];
  }

  clear(): void {
    for (const id of Object.keys(this.shown)) this.drop(id);
  }

  /** The list is gone: every blob is released and late answers change nothing. */
  close(): void {
    this.#closed = true;
    this.clear();
  }
}
