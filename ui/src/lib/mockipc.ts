// A scripted stand-in for the framework's IPC object: answers by command, records calls, emits events.
export type Answer = unknown | ((args: Record<string, unknown>) => unknown);

export class MockIpc {
  calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  answers: Record<string, Answer> = {};
  failures: Record<string, unknown> = {};
  listeners = new Map<string, Array<(e: { event: string; payload: unknown }) => void>>();
  Channel = class {
    onmessage: ((m: unknown) => void) | undefined;
    constructor(onmessage?: (m: unknown) => void) {
      this.onmessage = onmessage;
    }
  };

  async invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ cmd, args });
    if (cmd in this.failures) throw this.failures[cmd];
    const a = this.answers[cmd];
    return typeof a === 'function' ? (a as (x: Record<string, unknown>) => unknown)(args) : a;
  }
  async listen(event: string, handler: (e: { event: string; payload: unknown }) => void): Promise<() => void> {
    const list = this.listeners.get(event) ?? [];
    list.push(handler);
    this.listeners.set(event, list);
    return () => list.splice(list.indexOf(handler), 1);
  }
  emit(event: string, payload: unknown): void {
    for (const h of this.listeners.get(event) ?? []) h({ event, payload });
  }
  names(): string[] {
    return this.calls.map((c) => c.cmd);
  }
}
