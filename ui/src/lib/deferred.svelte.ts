// Code the first frame does not draw with: the run flow, needed first when a run starts, and the parts of
// screens that show only after an answer or a user action. It loads with the screens right after start; an
// action that comes sooner waits for it.
import { OnDemand } from './lazy.svelte';

const part = <C>(load: () => Promise<{ default: C }>) => new OnDemand('a screen part', () => load().then((m) => m.default));

export const runCode = new OnDemand('the run code', () => import('./run.svelte'));

export const parts = {
  stepList: part(() => import('./components/StepList.svelte')),
  signInPanel: part(() => import('./components/SignInPanel.svelte'))
};

export function loadDeferred(): Promise<unknown> {
  return Promise.allSettled([runCode.load(), ...Object.values(parts).map((p) => p.load())]);
}
