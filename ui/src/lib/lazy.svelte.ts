// A component whose code is fetched apart from the start chunk, so that the page's first frame parses less.

export class LazyComponent<C> {
  #loaded = $state.raw<C | null>(null);
  #pending: Promise<void> | null = null;
  #wanted = false;

  /** `arrived` runs when the component comes after it was already asked for (it could not show at once). */
  constructor(
    private readonly importer: () => Promise<{ default: C }>,
    private readonly arrived?: () => void
  ) {}

  /** The component, or null while its code is on the way; asking starts the load, or retries a failed one. */
  get component(): C | null {
    if (this.#loaded) return this.#loaded;
    this.#wanted = true;
    void this.load();
    return null;
  }

  load(): Promise<void> {
    if (this.#loaded) return Promise.resolve();
    this.#pending ??= this.importer().then(
      (m) => {
        this.#loaded = m.default;
        if (this.#wanted) this.arrived?.();
      },
      (e: unknown) => {
        console.error('a screen could not be loaded; it is tried again when next needed', e);
        this.#pending = null;
      }
    );
    return this.#pending;
  }
}
