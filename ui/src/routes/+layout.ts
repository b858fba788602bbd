import { initialLang, loadTable } from '$lib/i18n';
import { KEYS, browserStore } from '$lib/storage';

export const ssr = false;
export const prerender = false;

// The page's first frame is in the user's language: its texts are fetched before anything renders.
export const load = async () => {
  const lang = initialLang(browserStore().get(KEYS.locale), navigator.languages ?? [navigator.language]);
  // A failure is logged where it is loaded; the page then starts in English.
  await loadTable(lang).catch(() => {});
};
