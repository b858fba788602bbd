// Code or data fetched apart from the start chunk, once, when first needed, so that the page's first frame
// parses less: the screens the first frame cannot show, and the string tables of the other languages.

export class OnDemand<T> {
  #value = $state.raw<T | null>(null);
  #pending: Promise<T> | null = null;
  #wanted = false;

  /** `what` names it in the console; `arrived` runs when it comes after it was already asked for (it could not show at once). */
  constructor(
    private readonly what: string,
    private readonly fetch: () => Promise<T>,
    private readonly arrived?: () => void
  ) {}

  /** The value, or null while it is on the way; asking starts the load, or retries a failed one. */
  get value(): T | null {
    if (this.#value) return this.#value;
    this.#wanted = true;
    this.load().catch(() => {});
    return null;
  }

  /** Loads it once; a failure is logged and rejects, and the next request tries again. */
  load(): Promise<T> {
    if (this.#value) return Promise.resolve(this.#value);
    this.#pending ??= this.fetch().then(
      (value) => {
        this.#value = value;
        if (this.#wanted) this.arrived?.();
        return value;
      },
      (e: unknown) => {
        console.error(`${this.what} could not be loaded; it is tried again when next needed`, e);
        this.#pending = null;
        throw e;
      }
    );
    return this.#pending;
  }
}
