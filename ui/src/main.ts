// The page's start: one screen at one address, so the page mounts itself; nothing routes.
import { mount } from 'svelte';
import { initialLang, loadTable } from '$lib/i18n';
import { KEYS, browserStore } from '$lib/storage';
import App from './App.svelte';

// The first frame is in the user's language: its texts are fetched before anything renders. A failure is
// logged where it is loaded; the page then starts in English.
const lang = initialLang(browserStore().get(KEYS.locale), navigator.languages ?? [navigator.language]);
void loadTable(lang)
  .catch(() => {})
  .then(() => mount(App, { target: document.body }));
