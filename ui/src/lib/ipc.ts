// The framework's page-side IPC, as the application window injects it before any page script runs.
export interface IpcChannel<T = unknown> {
  onmessage: ((message: T) => void) | undefined | null;
}
export interface TinkerlyIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  Channel: new <T = unknown>(onmessage?: (message: T) => void) => IpcChannel<T>;
  listen(event: string, handler: (e: { event: string; payload: unknown }) => void): Promise<() => void>;
}

declare global {
  interface Window {
    __TINKERLY_IPC__?: TinkerlyIpc;
  }
}

/** The rejection text outside the application window: nothing answers there. */
export const NOT_CONNECTED = 'not_connected';

export function ipc(): TinkerlyIpc | null {
  const w = globalThis as unknown as { __TINKERLY_IPC__?: TinkerlyIpc };
  const candidate = w.__TINKERLY_IPC__;
  return candidate && typeof candidate.invoke === 'function' ? candidate : null;
}

export function inApp(): boolean {
  return ipc() !== null;
}

/** Any rejection value as the short text a screen can compare against. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  if (err && typeof err === 'object') {
    const m = (err as { message?: unknown }).message;
    if (typeof m === 'string') return m;
  }
  try {
    return JSON.stringify(err) ?? String(err);
  } catch {
    return String(err);
  }
}

/** Calls a command; rejects with the command's error text (a string), never with an Error object. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = ipc();
  if (!bridge) throw NOT_CONNECTED;
  try {
    return (await bridge.invoke(cmd, args)) as T;
  } catch (err) {
    throw errorText(err);
  }
}
