/** Matches late answers to the request that is still current; anything older is dropped. */
export class Sequence {
  #current = 0;
  next(): number {
    return ++this.#current;
  }
  /** Makes every outstanding request stale without starting a new one. */
  invalidate(): void {
    this.#current++;
  }
  isCurrent(token: number): boolean {
    return token === this.#current;
  }
}
