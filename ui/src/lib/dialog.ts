// Keyboard rules shared by the page's modal dialogs: Tab and Shift+Tab go round the dialog's enabled controls.

/** The Tab key, with or without Shift: WebKitGTK names Shift+Tab's key "Unidentified" (only its code says Tab). */
export function isTabKey(e: KeyboardEvent): boolean {
  return e.key === 'Tab' || e.code === 'Tab';
}
const CANDIDATES = 'button, input, select, textarea, summary, a[href], [tabindex]';

// Engines differ on what they report for the contents of a closed <details>: Chromium gives them boxes,
// WebKit none, and neither lets them take the focus. Only the summary of a closed one counts.
function hiddenInClosedDetails(e: HTMLElement): boolean {
  for (let d = e.parentElement?.closest('details'); d; d = d.parentElement?.closest('details')) {
    if (d.open) continue;
    const summary = [...d.children].find((c) => c.tagName === 'SUMMARY');
    if (summary !== e) return true;
  }
  return false;
}

export function controlsOf(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (e) =>
      e.tabIndex >= 0 &&
      !(e as HTMLButtonElement).disabled &&
      !e.closest('[inert]') &&
      e.getClientRects().length > 0 &&
      !hiddenInClosedDetails(e)
  );
}

/**
 * Moves the focus to the next (or, with Shift, the previous) control of the dialog; true when it took the key.
 * A control that refuses the focus is passed over, so the key never sticks on the one before it.
 */
export function cycleTab(e: KeyboardEvent, root: HTMLElement | null | undefined): boolean {
  if (!isTabKey(e) || !root) return false;
  e.preventDefault();
  const list = controlsOf(root);
  if (list.length === 0) return true;
  const n = list.length;
  const at = list.indexOf(document.activeElement as HTMLElement);
  const step = e.shiftKey ? n - 1 : 1;
  let i = at === -1 ? (e.shiftKey ? 0 : n - 1) : at;
  for (let tries = 0; tries < n; tries++) {
    i = (i + step) % n;
    list[i].focus();
    if (document.activeElement === list[i]) return true;
  }
  return true;
}
