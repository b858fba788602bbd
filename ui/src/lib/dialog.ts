// Keyboard rules shared by the page's modal dialogs: Tab and Shift+Tab go round the dialog's enabled controls.
const CONTROLS = 'button, input, select, textarea, summary, a[href], [tabindex]:not([tabindex="-1"])';

export function controlsOf(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(CONTROLS)].filter(
    (e) => !(e as HTMLButtonElement).disabled && !e.closest('[inert]') && e.getClientRects().length > 0
  );
}

/** Moves the focus to the next (or, with Shift, the previous) control of the dialog; true when it took the key. */
export function cycleTab(e: KeyboardEvent, root: HTMLElement | null | undefined): boolean {
  if (e.key !== 'Tab' || !root) return false;
  e.preventDefault();
  const list = controlsOf(root);
  if (list.length === 0) return true;
  const i = list.indexOf(document.activeElement as HTMLElement);
  const next = e.shiftKey ? (i <= 0 ? list.length - 1 : i - 1) : i === -1 || i === list.length - 1 ? 0 : i + 1;
  list[next].focus();
  return true;
}
