// The window holds nothing but the page, so a Tab past the page's last control would leave the document for a
// stop that shows no focus anywhere (the web view, or the browser's own frame) before coming back to the first.
// The page goes round by itself instead; open dialogs keep their own round.
import { controlsOf, isTabKey } from './dialog';

export function wrapPageTab(e: KeyboardEvent, frame: HTMLElement | null | undefined): void {
  if (!isTabKey(e) || !frame || e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
  if (document.querySelector('[aria-modal="true"]') || frame.closest('[inert]')) return;
  const list = controlsOf(frame);
  if (list.length === 0) return;
  const [first, last] = [list[0], list[list.length - 1]];
  const from = document.activeElement;
  if (from !== (e.shiftKey ? first : last)) return;
  e.preventDefault();
  (e.shiftKey ? last : first).focus();
}
